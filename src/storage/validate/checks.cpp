/*
 * Holds the small checks shared by the rules for boards, canvases and alerts, together with a hash
 * set for finding repeated texts. Text checks walk the string by code points, so blanks and
 * lengths are judged by characters and not bytes. Base64 is checked as it is decoded, keeping only
 * the size and the outermost bytes.
 */
#include "storage/validate/checks.hpp"

#include <algorithm>
#include <functional>
#include <utility>

#include "base/base64.hpp"

#include <unordered_set>

#include "schedule/date.hpp"

namespace sorvik::storage {
namespace {

// One code point at `i`, moving `i` past it; a stray byte counts as itself.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  auto c = static_cast<unsigned char>(s[i]);
  // The lead byte tells how many bytes follow; a byte that fits no pattern stands alone.
  std::size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 0;
  // A sequence cut off by the end of the text is read as a single byte, so nothing past the end is
  // touched.
  if (i + n >= s.size()) n = 0;
  // Keeps the lead byte's own bits. For "я", bytes D1 8F, n is 1: D1 & 1F gives 11, and the next
  // byte makes it 44F (all hex).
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

constexpr std::string_view kJpegPrefix = "data:image/jpeg;base64,";

}  // namespace

bool not_blank(std::string_view text) {
  for (std::size_t i = 0; i < text.size();)
    if (!white_space(next_code_point(text, i))) return true;
  return false;
}

bool non_empty(std::string_view text) { return !text.empty(); }

bool parse_date(std::string_view text) { return schedule::read_date(text).has_value(); }

bool clock_time(std::string_view t) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (t.size() != 5 || t[2] != ':' || !digit(t[0]) || !digit(t[1]) || !digit(t[3]) || !digit(t[4])) return false;
  // The minutes need only their first digit checked: 23:59 passes, 24:00 and 12:60 do not.
  return (t[0] - '0') * 10 + (t[1] - '0') <= 23 && t[3] <= '5';
}

bool colour(std::string_view t) {
  // Empty means no colour was chosen; places that need one use the strict check.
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
  Base64Shape shape;
  unsigned char last[2] = {0, 0};
  auto put = [&](std::uint8_t byte) {
    if (shape.size < 2) shape.head[shape.size] = byte;
    last[0] = last[1];
    last[1] = byte;
    ++shape.size;
  };
  if (!base64_decode_each(text, put)) return std::nullopt;
  // Below two bytes the tail stays unset, so callers look at the size first. With exactly two
  // bytes the head and the tail are the same.
  if (shape.size >= 2) std::copy(last, last + 2, shape.tail);
  return shape;
}

bool is_jpeg_data_url(std::string_view text) {
  if (text.size() < kJpegPrefix.size() || text.size() > 2'000'000 || !text.starts_with(kJpegPrefix)) return false;
  auto shape = base64_shape(text.substr(kJpegPrefix.size()));
  // A JPEG begins with the marker FF D8 and ends with FF D9. Two bytes alone cannot be both, so
  // they are refused.
  return shape && shape->size >= 2 && shape->head[0] == 0xff && shape->head[1] == 0xd8 && shape->tail[0] == 0xff &&
         shape->tail[1] == 0xd9;
}

bool task_reference_list(const std::vector<TaskRef>& refs) {
  std::unordered_set<std::string> seen;
  for (const TaskRef& r : refs) {
    if (!not_blank(r.board) || !not_blank(r.task)) return false;
    // A board id holding a zero byte cannot make two pairs meet: the task part is cut off by length.
    std::string key = std::to_string(r.board.size());
    // The length keeps the border between the parts: "ab" with "c" gives 2:abc, "a" with "bc"
    // gives 1:abc.
    key += ':';
    key += r.board;
    key += r.task;
    if (!seen.insert(std::move(key)).second) return false;
  }
  return true;
}

UniqueTexts::UniqueTexts(std::size_t expected) {
  // The slot count stays a power of two, since the probing uses size - 1 as a mask. For 20
  // expected texts it goes 16, 32, 64.
  std::size_t n = 16;
  while (n < expected * 2) n *= 2;
  slots_.resize(n);
}

bool UniqueTexts::insert(std::string_view text) {
  // Empty texts are kept out of the table, where a null pointer marks a free slot. The first one
  // returns true, later ones false.
  if (text.empty()) return !std::exchange(empty_seen_, true);
  // At most half the slots are ever filled, so probing always meets a free one. With 16 slots the
  // ninth text makes the table grow.
  if ((used_ + 1) * 2 > slots_.size()) grow();
  std::size_t mask = slots_.size() - 1;
  for (std::size_t i = std::hash<std::string_view>{}(text)&mask;; i = (i + 1) & mask) {
    std::string_view& slot = slots_[i];
    if (slot.data() == nullptr) {
      // Only the view is stored, so the caller's text must outlive the set.
      slot = text;
      ++used_;
      return true;
    }
    if (slot == text) return false;
  }
}

void UniqueTexts::grow() {
  std::vector<std::string_view> old(slots_.size() * 2);
  // After the swap `old` holds the filled slots and `slots_` the doubled empty table.
  old.swap(slots_);
  std::size_t mask = slots_.size() - 1;
  for (std::string_view text : old) {
    if (text.data() == nullptr) continue;
    // The mask has changed, so each text is placed anew; they are known to differ and need no
    // comparison.
    std::size_t i = std::hash<std::string_view>{}(text)&mask;
    while (slots_[i].data() != nullptr) i = (i + 1) & mask;
    slots_[i] = text;
  }
}

std::size_t characters(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size();) {
    // Called only to move `i` on; each stray byte adds one to the count.
    next_code_point(text, i);
    ++n;
  }
  return n;
}

}  // namespace sorvik::storage
