/*
 * Turns a program folder into a 64-bit number that does not change with the letter case of the
 * path. The path is first repaired to well-formed UTF-8, so that ICU gets valid input to
 * lower-case, then closed with an end byte and hashed. instance_key feeds in the running program's
 * own folder, and key_suffix spells a key for use in names.
 */
#include "platform/core/instance_key.hpp"

#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <charconv>
#include <vector>

#include "base/try.hpp"
#include "platform/core/program.hpp"
#include "platform/core/siphash.hpp"

namespace sorvik::platform {

// Each round consumes one ASCII byte, one whole sequence or one ill-formed run. For E2 82 41, E2
// wants two more bytes, 82 fits and 41 does not, so a single U+FFFD stands for E2 82 and the scan
// resumes at 41.
std::string lossy_utf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  const auto* s = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t n = in.size();
  std::size_t i = 0;
  while (i < n) {
    unsigned char c = s[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    std::size_t need = 0;
    // The narrowed bounds apply only to the first byte after the lead; they shut out overlong
    // forms (E0, F0), surrogates (ED) and values above U+10FFFF (F4).
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) need = 1;
    else if (c == 0xE0) need = 2, lo = 0xA0;
    else if (c >= 0xE1 && c <= 0xEC) need = 2;
    else if (c == 0xED) need = 2, hi = 0x9F;
    else if (c >= 0xEE && c <= 0xEF) need = 2;
    else if (c == 0xF0) need = 3, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) need = 3;
    else if (c == 0xF4) need = 3, hi = 0x8F;
    std::size_t j = i + 1;
    bool whole = need > 0;
    for (std::size_t k = 0; k < need; ++k, ++j) {
      unsigned char b = j < n ? s[j] : 0;
      unsigned char l = k == 0 ? lo : 0x80, h = k == 0 ? hi : 0xBF;
      if (j >= n || b < l || b > h) {
        whole = false;
        break;
      }
    }
    if (whole) {
      out.append(in.substr(i, j - i));
    } else {
      out += "\xEF\xBF\xBD";
      if (j == i) ++j;
    }
    i = j == i ? i + 1 : j;
  }
  return out;
}

std::string lower_case(std::string_view utf8) {
  UErrorCode err = U_ZERO_ERROR;
  int32_t len16 = 0;
  u_strFromUTF8(nullptr, 0, &len16, utf8.data(), static_cast<int32_t>(utf8.size()), &err);
  // The measuring call above reports a buffer overflow by design, and ICU does nothing when
  // entered with a failure code.
  err = U_ZERO_ERROR;
  std::vector<UChar> src(static_cast<std::size_t>(len16) + 1);
  u_strFromUTF8WithSub(src.data(), static_cast<int32_t>(src.size()), &len16, utf8.data(),
                       static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &err);
  if (U_FAILURE(err)) return std::string(utf8);
  // "root": no language-specific rules, so the Turkish dotless i never appears.
  std::vector<UChar> low(static_cast<std::size_t>(len16) * 3 + 1);
  err = U_ZERO_ERROR;
  int32_t low_len = u_strToLower(low.data(), static_cast<int32_t>(low.size()), src.data(), len16, "root", &err);
  if (U_FAILURE(err)) return std::string(utf8);
  // One UTF-16 unit takes at most three UTF-8 bytes; the extra byte leaves room for the
  // terminator.
  std::string out(static_cast<std::size_t>(low_len) * 3 + 1, '\0');
  int32_t out_len = 0;
  err = U_ZERO_ERROR;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &out_len, low.data(), low_len, &err);
  if (U_FAILURE(err)) return std::string(utf8);
  out.resize(static_cast<std::size_t>(out_len));
  return out;
}

std::uint64_t instance_key_for(std::string_view folder) {
  std::string text = lower_case(lossy_utf8(folder));
  text += '\xFF';
  auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  std::uint64_t key = siphash13(bytes, 0, 0);
  return key == 0 ? 1 : key;
}

Result<std::uint64_t> instance_key() {
  SORVIK_TRY(program, program_path());
  SORVIK_TRY(folder, program_folder(*program, "Не найдена папка Sorvik"));
  return instance_key_for(folder->native());
}

std::string key_suffix(std::uint64_t key) {
  // 64 bits need at most 16 hex digits, and to_chars writes no terminator.
  char buf[16];
  auto end = std::to_chars(buf, buf + sizeof buf, key, 16).ptr;
  return std::string(buf, end);
}

}  // namespace sorvik::platform
