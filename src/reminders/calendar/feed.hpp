// Feed addresses of the two accepted calendar services, and fetching a feed.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "platform/core/http.hpp"
#include "platform/core/url.hpp"

namespace sorvik::calendar {

inline constexpr std::string_view kBadAddress = "Вставьте ссылку iCal из настроек Google или Яндекс Календаря.";
inline constexpr std::string_view kNoConnection = "Нет связи с календарём. Проверьте подключение и повторите попытку.";
inline constexpr std::string_view kTooManyRequests = "Слишком много запросов. Попробуйте позже.";
inline constexpr std::string_view kServiceDown = "Сервис календаря временно недоступен.";
inline constexpr std::string_view kTooLarge = "Размер календаря превышает 10 МБ.";

inline constexpr std::size_t kMaxAddress = 4096;

struct AcceptedHost {
  std::string_view host;
  std::string_view provider;  // "Google" or "Яндекс"
};

// The services' calendar export hosts.
std::span<const AcceptedHost> accepted_hosts();

struct FeedAddress {
  platform::Url url;  // url.href is the normalised address that is stored and compared
  std::string provider;
};

// The checked address and its provider, or kBadAddress.
Result<FeedAddress> check_feed_address(std::string_view text);

// "Сервис не выдал календарь (HTTP <status>). Проверьте ссылку iCal."
std::string status_text(long status);

// The feed's iCalendar text, or one of the fetch's messages.
Result<std::string> fetch_calendar_feed(const platform::Url& url, const platform::HttpLimits& limits = {});

}  // namespace sorvik::calendar
