/*
 * Encodes three bytes at a time as four digits. Both decoders run on the header's
 * base64_decode_each: the checked one collects the bytes and passes its message on, and the
 * optional one turns a failure into none.
 */
#include "base/base64.hpp"

#include <charconv>

namespace sorvik {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string number(std::size_t v) {
  // A 64-bit number has at most 20 digits, so the conversion can't run out of room.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

namespace base64_detail {
std::string length_error(std::size_t size) { return "Неверная длина текста Base64: " + number(size); }
std::string digit_error(std::size_t at) { return "Неверный символ Base64 в позиции " + number(at); }
std::string last_digit_error(std::size_t at) { return "Неверный последний символ Base64 в позиции " + number(at); }
}  // namespace base64_detail

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(base64_length(bytes.size()));
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Packs 24 bits, first byte highest, and cuts them into 6-bit digits. "foo" is 0x666F6F, which
    // gives 25, 38, 61, 47, or "Zm9v".
    std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(n >> s) & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // One or two bytes are left, and the missing ones count as zero, which is what the decoder
    // demands under the padding. A lone 'f' gives 25 and 32, then two pads: "Zg==".
    std::uint32_t n = bytes[i] << 16;
    if (rest == 2) n |= bytes[i + 1] << 8;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

Result<std::vector<std::uint8_t>> base64_decode_checked(std::string_view text) {
  std::vector<std::uint8_t> out;
  // Enough for every whole group; padding leaves up to two bytes of it unused.
  out.reserve(text.size() / 4 * 3);
  if (auto r = base64_decode_each(text, [&out](std::uint8_t b) { out.push_back(b); }); !r)
    return sorvik::unexpected(r.error());
  return out;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
  auto r = base64_decode_checked(text);
  if (!r) return std::nullopt;
  return std::move(*r);
}

}  // namespace sorvik
