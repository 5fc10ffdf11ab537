/*
 * Decides whether a pasted address is a calendar export link of an accepted service, and downloads
 * the calendar behind such a link. An address is trimmed, screened as text, parsed, and then
 * matched by host and path against one table; the resulting Url is what the fetch takes. The fetch
 * turns transport failures, HTTP statuses and unusable bodies into messages for the user, so
 * callers can show the error as it is.
 */
#include "reminders/calendar/feed.hpp"

#include <array>
#include <charconv>
#include <cstdint>

#include "base/try.hpp"
#include "reminders/calendar/checks.hpp"

namespace sorvik::calendar {
namespace {

constexpr std::string_view kGoogle = "Google";
constexpr std::string_view kYandex = "Яндекс";

// The size must equal the number of rows: a spare element would have an empty host, and
// accepted_hosts() would hand it out too.
constexpr std::array<AcceptedHost, 9> kHosts{{
    {"www.google.com", kGoogle},
    {"calendar.google.com", kGoogle},
    {"calendar.ya.ru", kYandex},
    {"calendar.yandex.ru", kYandex},
    {"calendar.yandex.com", kYandex},
    {"calendar.yandex.by", kYandex},
    {"calendar.yandex.kz", kYandex},
    {"calendar.yandex.uz", kYandex},
    {"calendar.yandex.com.tr", kYandex},
}};

Result<FeedAddress> bad_address() { return sorvik::unexpected(std::string(kBadAddress)); }

// Control characters, the space, U+007F to U+009F and the backslash.
bool has_refused_character(std::string_view s) {
  // Bytes are compared unsigned; as signed chars, those from 0x80 up would be negative and count
  // as control characters.
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<std::uint8_t>(s[i]);
    if (c <= 0x20 || c == 0x7F || c == '\\') return true;
    // U+0080 to U+009F are C2 80 to C2 9F.
    if (c == 0xC2 && i + 1 < s.size() && static_cast<std::uint8_t>(s[i + 1]) <= 0x9F) return true;
  }
  return false;
}

// The parsed form drops a port equal to the scheme's default, so "host:443" is found in the
// text itself: the authority runs from after "scheme:" and its slashes to the first "/", "?"
// or "#"; after the user part, a ":" outside brackets starts a port.
bool names_a_port(std::string_view text) {
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  std::string_view rest = text.substr(colon + 1);
  while (rest.starts_with('/')) rest.remove_prefix(1);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  std::size_t at = authority.rfind('@');
  std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
  // For "[::1]:443" the search starts at the bracket's end and finds only the port's colon.
  // Without brackets it starts at 0. An unclosed bracket is left for the URL parser to judge.
  std::size_t close = host.starts_with('[') ? host.find(']') : 0;
  if (close == std::string_view::npos) return false;
  return host.find(':', close) != std::string_view::npos;
}

// "/export/ics.xml" fits Yandex by its start and "/some/feed.ics" by its end, while Google needs
// both parts at once.
bool path_fits(std::string_view provider, std::string_view path) {
  if (provider == kGoogle) return path.starts_with("/calendar/ical/") && path.ends_with(".ics");
  return path.starts_with("/export") || path.ends_with(".ics");
}

}  // namespace

std::span<const AcceptedHost> accepted_hosts() { return kHosts; }

// The length limit applies after trimming, and the raw text is screened before parsing because a
// parser may drop or rewrite characters.
Result<FeedAddress> check_feed_address(std::string_view text) {
  std::string_view trimmed = trim_white_space(text);
  if (trimmed.size() > kMaxAddress || has_refused_character(trimmed)) return bad_address();
  std::string address(trimmed);
  if (address.starts_with("webcal://")) address.replace(0, 6, "https");
  auto url = platform::parse_url(address);
  if (!url || url->scheme != "https" || !url->username.empty() || !url->password.empty() || url->port ||
      url->fragment || url->host.empty() || names_a_port(address))
    return bad_address();
  // Hosts are unique in the table, so a wrong path ends the search at once.
  for (const AcceptedHost& h : kHosts) {
    if (h.host != url->host) continue;
    if (!path_fits(h.provider, url->path)) return bad_address();
    return FeedAddress{std::move(*url), std::string(h.provider)};
  }
  return bad_address();
}

std::string status_text(long status) {
  // 24 characters hold any 64-bit number with its sign. to_chars writes no terminating zero, so
  // the end comes from r.ptr.
  char digits[24];
  auto r = std::to_chars(digits, digits + sizeof digits, status);
  std::string s = "Сервис не выдал календарь (HTTP ";
  s.append(digits, r.ptr).append("). Проверьте ссылку iCal.");
  return s;
}

Result<std::string> fetch_calendar_feed(const platform::Url& url, const platform::HttpLimits& limits) {
  if (url.host.empty()) return sorvik::unexpected(std::string(kBadAddress));
  std::string target = url.path;
  if (url.query) target.append("?").append(*url.query);
  auto reply = platform::https_get(url.host, target, limits);
  if (!reply) {
    bool big = reply.error().kind == platform::HttpFailure::Kind::too_large;
    return sorvik::unexpected(std::string(big ? kTooLarge : kNoConnection));
  }
  long status = reply->status;
  // 429 has its own text and must be tested before the general case. Redirects such as 301, and
  // even 204, end up in status_text, since only 200 brings a calendar.
  if (status == 429) return sorvik::unexpected(std::string(kTooManyRequests));
  if (status >= 500 && status <= 599) return sorvik::unexpected(std::string(kServiceDown));
  if (status != 200) return sorvik::unexpected(status_text(status));
  if (!is_utf8(reply->body)) return sorvik::unexpected(std::string(kBadAddress));
  SORVIK_CHECK(check_ical_text(reply->body));
  return std::move(reply->body);
}

}  // namespace sorvik::calendar
