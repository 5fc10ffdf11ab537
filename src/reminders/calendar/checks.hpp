// The calendar store's fixed texts and the checks of what the front-end hands in: names,
// colours, feed texts.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace sorvik::calendar {

inline constexpr std::string_view kUnavailable = "Календарь недоступен. Откройте список заново.";
inline constexpr std::string_view kOtherUser =
    "Данные календаря недоступны этому пользователю Linux. Подключите календарь заново.";
inline constexpr std::string_view kBadFields = "Укажите название календаря и цвет.";
inline constexpr std::string_view kBadIcal = "Не удалось прочитать iCal. Проверьте ссылку экспорта.";
inline constexpr std::string_view kAlreadyAdded = "Этот календарь уже подключён.";
inline constexpr std::string_view kTooMuchState = "Слишком большой объём данных календаря.";
inline constexpr std::string_view kFailed = "Не удалось обработать календарь.";

inline constexpr std::size_t kMaxFeedText = 10485760;
inline constexpr std::size_t kMaxStateText = 10485760;
inline constexpr std::size_t kMaxName = 300;

// Well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool is_utf8(std::string_view text);

// Cuts white space (the Unicode White_Space characters) from both ends.
std::string_view trim_white_space(std::string_view text);

// The trimmed name, or kBadFields when the name or the colour breaks its rule.
Result<std::string> check_feed_fields(std::string_view name, std::string_view color);

// Success when the text is an iCalendar text, else kBadIcal.
Result<void> check_ical_text(std::string_view text);

}  // namespace sorvik::calendar
