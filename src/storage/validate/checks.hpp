// The small tests the workspace rules are made of. Each answers pass or fail and keeps nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/attachment.hpp"
#include "records/task_ref.hpp"

namespace sorvik::storage {

// Something is left after trimming Unicode white space from both ends.
bool not_blank(std::string_view text);
// At least one byte, nothing trimmed.
bool non_empty(std::string_view text);
// Exactly YYYY-MM-DD, a real day of the years 0001 to 9999.
bool parse_date(std::string_view text);
// Exactly HH:MM, 00:00 to 23:59.
bool clock_time(std::string_view text);
// Empty, or "#" and six hexadecimal digits.
bool colour(std::string_view text);
// As `colour`, but not empty.
bool strict_colour(std::string_view text);
// None, "archive" or "trash".
bool bin_place(const std::optional<std::string>& bin);
bool check_color_and_bin(std::string_view color, const std::optional<std::string>& bin);
// "todo", "doing" or "done".
bool stage(std::string_view text);
// Named, at most 20 MiB, with no thumbnail or one that starts as a JPEG data URL.
bool attachment(const Attachment& file);
// "data:image/jpeg;base64," and canonical Base64 of bytes that open and close as a JPEG.
bool is_jpeg_data_url(std::string_view text);
// Every board and task not blank, no pair twice.
bool task_reference_list(const std::vector<TaskRef>& refs);

// Unicode scalar values in a UTF-8 text.
std::size_t characters(std::string_view text);

// The length that canonical padded standard Base64 decodes to; none when the text is not such.
// `head` and `tail` receive the first and last two decoded bytes when there are that many.
struct Base64Shape {
  std::size_t size = 0;
  unsigned char head[2] = {0, 0};
  unsigned char tail[2] = {0, 0};
};
std::optional<Base64Shape> base64_shape(std::string_view text);

// Texts seen so far, for the checks that ids are not repeated: one open table of views into the
// records, which outlive it, instead of a node per text.
class UniqueTexts {
 public:
  explicit UniqueTexts(std::size_t expected = 0);
  // False when the text was there already.
  bool insert(std::string_view text);

 private:
  void grow();
  std::vector<std::string_view> slots_;  // a null data pointer marks a free slot
  std::size_t used_ = 0;
  bool empty_seen_ = false;
};

inline constexpr std::size_t kMaxAttachmentSize = 20 * 1024 * 1024;

}  // namespace sorvik::storage
