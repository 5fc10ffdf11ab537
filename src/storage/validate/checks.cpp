#include "storage/validate/checks.hpp"

#include <unordered_set>

#include "storage/occurrence/date.hpp"

namespace sorvik::storage {
namespace {

// One code point at `i`, moving `i` past it; a stray byte counts as itself.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  auto c = static_cast<unsigned char>(s[i]);
  std::size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 0;
  if (i + n >= s.size()) n = 0;
  char32_t cp = n == 0 ? c : c & (0x3fu >> n);
  for (std::size_t k = 1; k <= n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3fu);
  i += n + 1;
  return cp;
}

bool white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

bool hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int base64_digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

constexpr std::string_view kJpegPrefix = "data:image/jpeg;base64,";

}  // namespace

bool not_blank(std::string_view text) {
  for (std::size_t i = 0; i < text.size();)
    if (!white_space(next_code_point(text, i))) return true;
  return false;
}

bool non_empty(std::string_view text) { return !text.empty(); }

bool parse_date(std::string_view text) { return read_date(text).has_value(); }

bool clock_time(std::string_view t) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (t.size() != 5 || t[2] != ':' || !digit(t[0]) || !digit(t[1]) || !digit(t[3]) || !digit(t[4])) return false;
  return (t[0] - '0') * 10 + (t[1] - '0') <= 23 && t[3] <= '5';
}

bool colour(std::string_view t) {
  if (t.empty()) return true;
  if (t.size() != 7 || t[0] != '#') return false;
  for (char c : t.substr(1))
    if (!hex(c)) return false;
  return true;
}

bool strict_colour(std::string_view t) { return !t.empty() && colour(t); }

bool bin_place(const std::optional<std::string>& bin) { return !bin || *bin == "archive" || *bin == "trash"; }

bool check_color_and_bin(std::string_view color, const std::optional<std::string>& bin) {
  return colour(color) && bin_place(bin);
}

bool stage(std::string_view t) { return t == "todo" || t == "doing" || t == "done"; }

bool attachment(const Attachment& f) {
  return !f.id.empty() && !f.name.empty() && f.size <= kMaxAttachmentSize &&
         (f.thumb.empty() || f.thumb.starts_with(kJpegPrefix));
}

std::optional<Base64Shape> base64_shape(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  Base64Shape shape;
  std::size_t pad = 0;
  if (!text.empty() && text.back() == '=') pad = text[text.size() - 2] == '=' ? 2 : 1;
  shape.size = text.size() / 4 * 3 - pad;
  std::size_t body = text.size() - pad;
  auto put = [&](std::size_t index, unsigned char byte) {
    if (index < 2) shape.head[index] = byte;
    if (index + 2 >= shape.size && index < shape.size) shape.tail[index + 2 - shape.size] = byte;
  };
  std::size_t out = 0;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::uint32_t n = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      int d = i + k >= body ? 0 : base64_digit(text[i + k]);
      if (d < 0) return std::nullopt;
      n = (n << 6) | static_cast<std::uint32_t>(d);
    }
    // The bits under the padding must be zero, so that each text has one meaning.
    if ((pad == 1 && i + 4 == text.size() && (n & 0xff) != 0) ||
        (pad == 2 && i + 4 == text.size() && (n & 0xffff) != 0))
      return std::nullopt;
    for (int shift = 16; shift >= 0 && out < shape.size; shift -= 8) put(out++, static_cast<unsigned char>(n >> shift));
  }
  return shape;
}

bool is_jpeg_data_url(std::string_view text) {
  if (text.size() < kJpegPrefix.size() || text.size() > 2'000'000 || !text.starts_with(kJpegPrefix)) return false;
  auto shape = base64_shape(text.substr(kJpegPrefix.size()));
  return shape && shape->size >= 2 && shape->head[0] == 0xff && shape->head[1] == 0xd8 && shape->tail[0] == 0xff &&
         shape->tail[1] == 0xd9;
}

bool task_reference_list(const std::vector<TaskRef>& refs) {
  std::unordered_set<std::string> seen;
  for (const TaskRef& r : refs) {
    if (!not_blank(r.board) || !not_blank(r.task)) return false;
    // A board id holding a zero byte cannot make two pairs meet: the task part is cut off by length.
    std::string key = std::to_string(r.board.size());
    key += ':';
    key += r.board;
    key += r.task;
    if (!seen.insert(std::move(key)).second) return false;
  }
  return true;
}

std::size_t characters(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size();) {
    next_code_point(text, i);
    ++n;
  }
  return n;
}

}  // namespace sorvik::storage
