/*
 * Checks the names, colours and feed texts given to the calendar store. The UTF-8 check and the
 * trimming share one strict decoder, and both field checks trim before they look at the content.
 * Bytes that do not decode are never taken for white space, so trimming stops at them.
 */
#include "reminders/calendar/checks.hpp"

#include <cstdint>

namespace sorvik::calendar {
namespace {

// The code point that ends at `end` (backwards) or starts at `begin`; the length in bytes, or 0
// when the bytes there are not a whole character.
struct Decoded {
  char32_t cp = 0;
  std::size_t size = 0;
};

// Needs `i` inside the string. A size of 0 means failure, so a caller has to test it before moving
// on by it.
Decoded decode_at(std::string_view s, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  std::uint8_t c = b(i);
  if (c < 0x80) return {c, 1};
  if (c >= 0xF8) return {};
  std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
  if (n == 0 || i + n > s.size()) return {};
  // Keeps the payload bits of the first byte: the mask is 0x1F for two bytes, 0x0F for three and
  // 0x07 for four.
  char32_t cp = c & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return {};
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // The smallest code point for each length. The bytes C0 80 decode to 0, which is below 0x80, and
  // are refused as overlong.
  static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
  return {cp, n};
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The start of the character that ends at `end`.
std::size_t start_before(std::string_view s, std::size_t end) {
  // Needs `end` above 0. Steps back over at most three continuation bytes, as a character has no
  // more than four bytes.
  std::size_t i = end - 1;
  while (i > 0 && end - i < 4 && (static_cast<std::uint8_t>(s[i]) & 0xC0) == 0x80) --i;
  return i;
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

bool is_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    Decoded d = decode_at(text, i);
    if (d.size == 0) return false;
    i += d.size;
  }
  return true;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    Decoded d = decode_at(text, begin);
    if (d.size == 0 || !is_white_space(d.cp)) break;
    begin += d.size;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = start_before(text, end);
    if (start < begin) break;
    Decoded d = decode_at(text, start);
    // The character has to end exactly at `end`; a stray continuation byte after it makes the
    // sizes differ and stops the trimming.
    if (d.size != end - start || !is_white_space(d.cp)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

Result<std::string> check_feed_fields(std::string_view name, std::string_view color) {
  std::string_view trimmed = trim_white_space(name);
  bool color_ok = color.size() == 7 && color[0] == '#';
  for (std::size_t i = 1; color_ok && i < color.size(); ++i) color_ok = is_hex(color[i]);
  // The length is counted in bytes and before trimming, so a name in Cyrillic letters, at two
  // bytes each, has room for 150.
  if (name.size() > kMaxName || trimmed.empty() || name.find("://") != std::string_view::npos || !color_ok)
    return sorvik::unexpected(std::string(kBadFields));
  return std::string(trimmed);
}

Result<void> check_ical_text(std::string_view text) {
  constexpr std::string_view bom = "\xEF\xBB\xBF";
  constexpr std::string_view begin = "BEGIN:VCALENDAR";
  constexpr std::string_view end = "END:VCALENDAR";
  std::string_view rest = text;
  while (rest.starts_with(bom)) rest.remove_prefix(bom.size());
  // The byte order marks have to go first, since U+FEFF is not in the white space list and would
  // stop the trimming.
  rest = trim_white_space(rest);
  // The size limit applies to the whole text, marks and white space included. What lies between
  // the two markers is not examined.
  if (text.size() > kMaxFeedText || rest.size() < begin.size() || !rest.starts_with(begin) || !rest.ends_with(end))
    return sorvik::unexpected(std::string(kBadIcal));
  return {};
}

}  // namespace sorvik::calendar
