/*
 * Validates what a shot window sends and derives file names for it. clipboard_image turns a raw
 * body into a picture that owns its pixels, checking size before it multiplies, allocates or
 * copies. check_png looks at the signature alone, and the name helpers work purely on text without
 * touching the disk.
 */
#include "shot/image.hpp"

#include <cstring>
#include <new>

namespace sorvik::shot {
namespace {

// Assembled as unsigned, then converted: 0x80000000 becomes -2147483648, which within_limits
// refuses as a size below 1.
std::int32_t read_i32(const std::uint8_t* p) {
  std::uint32_t u =
      std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
  return static_cast<std::int32_t>(u);
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

void two(std::string& s, int v) {
  s += static_cast<char>('0' + v / 10 % 10);
  s += static_cast<char>('0' + v % 10);
}

}  // namespace

Result<ClipImage> clipboard_image(std::span<const std::uint8_t> body) {
  if (body.size() < 8) return unexpected(std::string("Пустой снимок"));
  ClipImage img;
  img.width = read_i32(body.data());
  img.height = read_i32(body.data() + 4);
  // Must come before the multiplication: a negative side cast to size_t would turn into a huge
  // number. Past this point the pixel data is at most 160,000,000 bytes.
  if (!within_limits(img.width, img.height)) return unexpected(std::string(kTooLarge));
  const std::size_t pixels = static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height);
  // The match must be exact, which keeps the copy below inside the body: a 2 x 1 picture needs 16
  // bytes, and 15 or 17 are refused.
  if (body.size() != 8 + pixels * 4) return unexpected(std::string("Неверный размер снимка"));
  try {
    img.rgba.resize(pixels * 4);
  } catch (const std::bad_alloc&) {
    return unexpected(std::string("Не хватает памяти для снимка"));
  }
  std::memcpy(img.rgba.data(), body.data() + 8, pixels * 4);
  // Alpha is the fourth byte of each pixel; the colours stay as sent and are not blended with the
  // old alpha.
  for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

Result<void> check_png(std::span<const std::uint8_t> body) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  // The length is tested first so that memcmp never reads past a short body.
  if (body.size() < 8 || std::memcmp(body.data(), kSignature, 8) != 0)
    return unexpected(std::string("Ожидался файл PNG."));
  return {};
}

std::string default_png_name(const std::tm& t) {
  std::string s = "Sorvik-";
  // std::tm counts years from 1900 and months from 0, so 126 and 2 give 2026 and 03.
  int year = t.tm_year + 1900;
  for (int div = 1000; div >= 1; div /= 10) s += static_cast<char>('0' + year / div % 10);
  s += '-';
  two(s, t.tm_mon + 1);
  s += '-';
  two(s, t.tm_mday);
  s += '-';
  two(s, t.tm_hour);
  two(s, t.tm_min);
  two(s, t.tm_sec);
  s += ".png";
  return s;
}

bool has_png_extension(std::string_view path) {
  // Only the part after the last slash counts, so the dot in "/home/u.png/a" is not taken for an
  // extension.
  auto slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return false;
  std::string_view ext = name.substr(dot + 1);
  return ext.size() == 3 && lower(ext[0]) == 'p' && lower(ext[1]) == 'n' && lower(ext[2]) == 'g';
}

}  // namespace sorvik::shot
