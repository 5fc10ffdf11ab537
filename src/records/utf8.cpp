/*
 * Decides whether a run of bytes is well-formed UTF-8. `valid_utf8` hands text of 16 bytes or more
 * to a vector version when the processor has SSSE3, and the rest to a scalar loop. The scalar loop
 * returns at the first bad sequence. The vector version gathers error bits over 16-byte blocks,
 * carrying the previous block along because a sequence may cross the border, and mostly judges
 * them at the end.
 */
#include "records/utf8.hpp"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace sorvik::json {

bool valid_utf8_scalar(const char* data, std::size_t n) {
  const auto* s = reinterpret_cast<const unsigned char*>(data);
  std::size_t i = 0;
  while (i < n) {
    if (i + 8 <= n) {
      // Eight bytes without a high bit are ASCII and are passed over together. The copy avoids an
      // unaligned read through a cast pointer.
      std::uint64_t w;
      std::memcpy(&w, s + i, 8);
      if ((w & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    // Limits for the second byte, narrowed below for four leads: e0 80 80 would be overlong, ed a0
    // 80 a surrogate, f0 80 80 80 overlong again, and f4 90 80 80 lies above U+10FFFF.
    unsigned char lo = 0x80, hi = 0xbf;
    if (c >= 0xc2 && c <= 0xdf) {
      len = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
      len = 3;
      if (c == 0xe0) lo = 0xa0;
      if (c == 0xed) hi = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
      len = 4;
      if (c == 0xf0) lo = 0x90;
      if (c == 0xf4) hi = 0x8f;
    } else {
      // A stray continuation byte, the leads c0 and c1 that could only begin overlong pairs, or a
      // byte above f4.
      return false;
    }
    // Has to come before the reads below, which would otherwise run past the end.
    if (i + len > n) return false;
    if (s[i + 1] < lo || s[i + 1] > hi) return false;
    for (std::size_t k = 2; k < len; ++k)
      if ((s[i + k] & 0xc0) != 0x80) return false;
    i += len;
  }
  return true;
}

#if defined(__x86_64__)
namespace {

// Sixteen bytes at a time by table lookups on the high and low nibbles of each byte pair
// (after Keiser and Lemire); needs SSSE3's byte shuffle, so it is picked at run time.
constexpr std::uint8_t too_short = 1 << 0;
constexpr std::uint8_t too_long = 1 << 1;
constexpr std::uint8_t overlong_3 = 1 << 2;
constexpr std::uint8_t too_large = 1 << 3;
constexpr std::uint8_t surrogate = 1 << 4;
constexpr std::uint8_t overlong_2 = 1 << 5;
constexpr std::uint8_t too_large_1000 = 1 << 6;
// Shares a bit with `too_large_1000`: both concern a lead of f0 or above followed by 80 to 8f, and
// either one is an error, so they need not be told apart.
constexpr std::uint8_t overlong_4 = 1 << 6;
constexpr std::uint8_t two_conts = 1 << 7;
// Errors that do not depend on the low nibble of the first byte, so every entry of that table
// carries them.
constexpr std::uint8_t carry = too_short | too_long | two_conts;

__attribute__((target("ssse3"))) inline __m128i nibble_high(__m128i x) {
  // The shift works on 16-bit lanes and drags in bits of the neighboring byte; the mask drops
  // them.
  return _mm_and_si128(_mm_srli_epi16(x, 4), _mm_set1_epi8(0x0f));
}

__attribute__((target("ssse3"))) __m128i block_errors(__m128i input, __m128i prev_input) {
  const __m128i byte_1_high_table = _mm_setr_epi8(
      too_long, too_long, too_long, too_long, too_long, too_long, too_long, too_long, static_cast<char>(two_conts),
      static_cast<char>(two_conts), static_cast<char>(two_conts), static_cast<char>(two_conts), too_short | overlong_2,
      too_short, too_short | overlong_3 | surrogate, too_short | too_large | too_large_1000 | overlong_4);
  const __m128i byte_1_low_table = _mm_setr_epi8(
      static_cast<char>(carry | overlong_3 | overlong_2 | overlong_4), static_cast<char>(carry | overlong_2),
      static_cast<char>(carry), static_cast<char>(carry), static_cast<char>(carry | too_large),
      static_cast<char>(carry | too_large | too_large_1000), static_cast<char>(carry | too_large | too_large_1000),
      static_cast<char>(carry | too_large | too_large_1000), static_cast<char>(carry | too_large | too_large_1000),
      static_cast<char>(carry | too_large | too_large_1000), static_cast<char>(carry | too_large | too_large_1000),
      static_cast<char>(carry | too_large | too_large_1000), static_cast<char>(carry | too_large | too_large_1000),
      static_cast<char>(carry | too_large | too_large_1000 | surrogate),
      static_cast<char>(carry | too_large | too_large_1000), static_cast<char>(carry | too_large | too_large_1000));
  const __m128i byte_2_high_table = _mm_setr_epi8(
      too_short, too_short, too_short, too_short, too_short, too_short, too_short, too_short,
      static_cast<char>(too_long | overlong_2 | two_conts | overlong_3 | too_large_1000 | overlong_4),
      static_cast<char>(too_long | overlong_2 | two_conts | overlong_3 | too_large),
      static_cast<char>(too_long | overlong_2 | two_conts | surrogate | too_large),
      static_cast<char>(too_long | overlong_2 | two_conts | surrogate | too_large), too_short, too_short, too_short,
      too_short);

  // Lines each byte up with the one before it, taking the first from the end of the previous
  // block.
  __m128i prev1 = _mm_alignr_epi8(input, prev_input, 15);
  __m128i b1h = _mm_shuffle_epi8(byte_1_high_table, nibble_high(prev1));
  __m128i b1l = _mm_shuffle_epi8(byte_1_low_table, _mm_and_si128(prev1, _mm_set1_epi8(0x0f)));
  __m128i b2h = _mm_shuffle_epi8(byte_2_high_table, nibble_high(input));
  // A bit survives if all three lookups agree on it. For ed a0 the lookups of e, d and a share
  // `surrogate`, so the pair is marked.
  __m128i special = _mm_and_si128(_mm_and_si128(b1h, b1l), b2h);

  // Bytes two or three after a three- or four-byte lead must be continuations.
  __m128i prev2 = _mm_alignr_epi8(input, prev_input, 14);
  __m128i prev3 = _mm_alignr_epi8(input, prev_input, 13);
  // Saturating subtraction leaves the high bit set just for bytes of e0 and above; the next line
  // does the same for f0.
  __m128i third = _mm_subs_epu8(prev2, _mm_set1_epi8(static_cast<char>(0xe0 - 0x80)));
  __m128i fourth = _mm_subs_epu8(prev3, _mm_set1_epi8(static_cast<char>(0xf0 - 0x80)));
  __m128i must23 = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
  // Two continuations in a row are right exactly where a longer lead calls for them, so the bits
  // cancel. In e2 82 ac, the last byte has 80 from both sides and gives 0; a bit on one side alone
  // is an error.
  return _mm_xor_si128(must23, special);
}

__attribute__((target("ssse3"))) bool valid_utf8_ssse3(const char* data, std::size_t n) {
  __m128i errors = _mm_setzero_si128();
  // Zeros act as ASCII before the text, so a continuation byte at the very start is an error.
  __m128i prev = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    // An ASCII block only needs the previous block to have ended complete.
    if (_mm_movemask_epi8(in) == 0 && _mm_movemask_epi8(errors) == 0) {
      // Nonzero if the last byte is a lead, the one before it starts three or more bytes, or the
      // third from the end starts four.
      __m128i incomplete = _mm_subs_epu8(
          prev, _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xf0 - 1),
                              static_cast<char>(0xe0 - 1), static_cast<char>(0xc0 - 1)));
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(incomplete, _mm_setzero_si128())) != 0xffff) return false;
      prev = in;
      continue;
    }
    errors = _mm_or_si128(errors, block_errors(in, prev));
    prev = in;
  }
  // At most 15 bytes are left, so a zero follows them and a sequence cut short runs into ASCII.
  alignas(16) char tail[16] = {};
  std::memcpy(tail, data + i, n - i);
  __m128i in = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
  errors = _mm_or_si128(errors, block_errors(in, prev));
  // One block of zeros more catches a sequence cut off at the very end.
  errors = _mm_or_si128(errors, block_errors(_mm_setzero_si128(), in));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(errors, _mm_setzero_si128())) == 0xffff;
}

// Zero until its initializer runs, so a call made earlier during start-up takes the scalar loop.
const bool has_ssse3 = __builtin_cpu_supports("ssse3");

}  // namespace
#endif

bool valid_utf8(const char* data, std::size_t size) {
#if defined(__x86_64__)
  if (has_ssse3 && size >= 16) return valid_utf8_ssse3(data, size);
#endif
  return valid_utf8_scalar(data, size);
}

}  // namespace sorvik::json
