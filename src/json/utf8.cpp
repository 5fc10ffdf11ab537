/*
 * Finds where the plain run of a string ends, at a quote, a backslash, a byte below 0x20 or the
 * end of the text, and checks in the same pass that the bytes before it are UTF-8. The widest path
 * the processor offers is picked at run time, with a plain one behind it. The vector paths keep
 * the previous block, so a character split between two blocks is still judged whole, and gather
 * errors until the stop is found. A bad byte therefore does not end the scan. The `valid` flag is
 * only ever cleared, so the caller sets it to true beforehand.
 */
#include "json/utf8.hpp"

#include "json/scan.hpp"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace sorvik::json {

// Walks from character to character, checking each lead byte and its continuations; an empty run
// is valid.
bool valid_utf8_scalar(const char* data, std::size_t n) {
  const auto* s = reinterpret_cast<const unsigned char*>(data);
  std::size_t i = 0;
  while (i < n) {
    // Eight bytes with no top bit set are all ASCII and are passed at once. The length test keeps
    // the load inside the run, and memcpy allows any alignment.
    if (i + 8 <= n) {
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
    // The range of the second byte. It is narrower after four of the leads, which is what rules
    // out overlong forms, surrogates and values past U+10FFFF.
    unsigned char lo = 0x80, hi = 0xbf;
    // Leads c0 and c1 could only encode values below 0x80, which belong in one byte, so they fall
    // through to the refusal.
    if (c >= 0xc2 && c <= 0xdf) {
      len = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
      len = 3;
      // e0 9f bf would be U+07FF, which fits in two bytes.
      if (c == 0xe0) lo = 0xa0;
      // ed a0 80 would be U+D800, the first surrogate.
      if (c == 0xed) hi = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
      len = 4;
      // f0 8f bf bf would be U+FFFF, which fits in three bytes.
      if (c == 0xf0) lo = 0x90;
      // f4 90 80 80 would be U+110000, one past the last code point.
      if (c == 0xf4) hi = 0x8f;
    } else {
      // Reached by a continuation byte with no lead, by c0 and c1, and by f5 to ff.
      return false;
    }
    // Has to come before the next bytes are read: a character cut off by the end of the run is an
    // error, not a read past it.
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
// Shares bit 6 with too_large_1000. Both concern a lead of the form fx followed by 80 to 8f, and
// the low nibble keeps them apart: 0 is overlong, 5 and above is too large. For f1 to f4 the
// low-nibble table leaves the bit clear.
constexpr std::uint8_t overlong_4 = 1 << 6;
// Two continuations in a row are not wrong by themselves. This bit is the top one so that
// block_errors can cancel it where a lead two or three bytes back calls for a continuation.
constexpr std::uint8_t two_conts = 1 << 7;
// These three do not depend on the low nibble of the first byte, so every entry of byte_1_low
// carries them; otherwise the AND of the lookups would lose them.
constexpr std::uint8_t carry = too_short | too_long | two_conts;

// What each nibble allows; a byte pair is broken when all three lookups share a bit.
alignas(16) constexpr std::uint8_t byte_1_high[16] = {too_long,
                                                      too_long,
                                                      too_long,
                                                      too_long,
                                                      too_long,
                                                      too_long,
                                                      too_long,
                                                      too_long,
                                                      two_conts,
                                                      two_conts,
                                                      two_conts,
                                                      two_conts,
                                                      too_short | overlong_2,
                                                      too_short,
                                                      too_short | overlong_3 | surrogate,
                                                      too_short | too_large | too_large_1000 | overlong_4};
// Indexed by the low nibble of the first byte. For ed a0 the three lookups share the surrogate
// bit, through entries e, d and a; for ed 9f, entry 9 has no such bit and the pair passes.
alignas(16) constexpr std::uint8_t byte_1_low[16] = {carry | overlong_3 | overlong_2 | overlong_4,
                                                     carry | overlong_2,
                                                     carry,
                                                     carry,
                                                     carry | too_large,
                                                     carry | too_large | too_large_1000,
                                                     carry | too_large | too_large_1000,
                                                     carry | too_large | too_large_1000,
                                                     carry | too_large | too_large_1000,
                                                     carry | too_large | too_large_1000,
                                                     carry | too_large | too_large_1000,
                                                     carry | too_large | too_large_1000,
                                                     carry | too_large | too_large_1000,
                                                     carry | too_large | too_large_1000 | surrogate,
                                                     carry | too_large | too_large_1000,
                                                     carry | too_large | too_large_1000};
// Indexed by the high nibble of the second byte. Entries 8 to b are the continuations, split
// because the limits after e0, ed, f0 and f4 fall at 90 or a0. The others can only be too_short:
// c3 41 fails through entry 4.
alignas(16) constexpr std::uint8_t byte_2_high[16] = {
    too_short,
    too_short,
    too_short,
    too_short,
    too_short,
    too_short,
    too_short,
    too_short,
    too_long | overlong_2 | two_conts | overlong_3 | too_large_1000 | overlong_4,
    too_long | overlong_2 | two_conts | overlong_3 | too_large,
    too_long | overlong_2 | two_conts | surrogate | too_large,
    too_long | overlong_2 | two_conts | surrogate | too_large,
    too_short,
    too_short,
    too_short,
    too_short};

// An aligned load, which is why the tables are declared alignas(16).
inline __m128i table(const std::uint8_t* t) { return _mm_load_si128(reinterpret_cast<const __m128i*>(t)); }

// There is no shift on single bytes, so the 16-bit shift brings bits of the neighbouring byte in;
// the mask removes them. It also keeps the index below 16, as the shuffle gives zero for an index
// with its top bit set.
__attribute__((target("ssse3"))) inline __m128i nibble_high(__m128i x) {
  return _mm_and_si128(_mm_srli_epi16(x, 4), _mm_set1_epi8(0x0f));
}

// Returns a nonzero byte at each place where a fault shows. `prev_input` must be the 16 bytes
// directly before `input`, or zeros at the start of a run, which act as ASCII.
__attribute__((target("ssse3"))) __m128i block_errors(__m128i input, __m128i prev_input) {
  const __m128i byte_1_high_table = table(byte_1_high);
  const __m128i byte_1_low_table = table(byte_1_low);
  const __m128i byte_2_high_table = table(byte_2_high);

  // Each byte's predecessor: the last byte of the previous block, then the first 15 of this one.
  __m128i prev1 = _mm_alignr_epi8(input, prev_input, 15);
  __m128i b1h = _mm_shuffle_epi8(byte_1_high_table, nibble_high(prev1));
  __m128i b1l = _mm_shuffle_epi8(byte_1_low_table, _mm_and_si128(prev1, _mm_set1_epi8(0x0f)));
  __m128i b2h = _mm_shuffle_epi8(byte_2_high_table, nibble_high(input));
  __m128i special = _mm_and_si128(_mm_and_si128(b1h, b1l), b2h);

  // Bytes two or three after a three- or four-byte lead must be continuations.
  __m128i prev2 = _mm_alignr_epi8(input, prev_input, 14);
  __m128i prev3 = _mm_alignr_epi8(input, prev_input, 13);
  // The saturating subtraction leaves the top bit set only for leads of e0 and up: e2 - 60 = 82,
  // but df - 60 = 7f. The next line does the same for f0 and up, three bytes back.
  __m128i third = _mm_subs_epu8(prev2, _mm_set1_epi8(static_cast<char>(0xe0 - 0x80)));
  __m128i fourth = _mm_subs_epu8(prev3, _mm_set1_epi8(static_cast<char>(0xf0 - 0x80)));
  __m128i must23 = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
  // The top bit means "continuation required" in one operand and "two continuations found" in the
  // other, so agreement cancels. In e2 82 ac the last byte has both and gives 0; in e2 82 41 only
  // the requirement is set, and an error remains.
  return _mm_xor_si128(must23, special);
}

// Nonzero when a character begun in this block needs bytes from the next. A lead may stand no
// later than its length allows: e2 as the last byte but one leaves e2 - df = 3, while one place
// earlier it is complete and saturates to 0.
__attribute__((target("ssse3"))) __m128i incomplete_end(__m128i block) {
  return _mm_subs_epu8(block,
                       _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xf0 - 1),
                                     static_cast<char>(0xe0 - 1), static_cast<char>(0xc0 - 1)));
}

__attribute__((target("ssse3"))) __m128i stops(__m128i x) {
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i slash = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(0x1f);
  // The unsigned maximum with 0x1f equals 0x1f only for bytes up to 0x1f. A signed comparison
  // would also take bytes from 0x80 up for control characters.
  return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, slash)),
                      _mm_cmpeq_epi8(_mm_max_epu8(x, space), space));
}

// The run must start on a character boundary: `prev` begins as zeros, so a leading continuation
// byte is reported as following ASCII.
__attribute__((target("ssse3"))) const char* scan_checked_ssse3(const char* p, const char* end, bool& valid) {
  const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  __m128i errors = _mm_setzero_si128();
  __m128i prev = _mm_setzero_si128();
  bool high = false;
  auto finish = [&](__m128i in, int n) {
    // Only the bytes before the stop belong to the run.
    __m128i part = _mm_and_si128(in, _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(n)), index));
    if (high || _mm_movemask_epi8(part)) {
      // The bytes from the stop on are zeroed and count as ASCII, so a character cut short is
      // caught: after e2 82 and a quote, the third place lacks its continuation.
      errors = _mm_or_si128(errors, block_errors(part, prev));
      errors = _mm_or_si128(errors, block_errors(_mm_setzero_si128(), part));
    }
    // Valid only if all 16 error bytes are zero, which gives sixteen set bits.
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(errors, _mm_setzero_si128())) != 0xffff) valid = false;
  };
  while (end - p >= 16) {
    __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    int mask = _mm_movemask_epi8(stops(in));
    if (mask) {
      int n = __builtin_ctz(static_cast<unsigned>(mask));
      finish(in, n);
      return p + n;
    }
    if (_mm_movemask_epi8(in)) {
      errors = _mm_or_si128(errors, block_errors(in, prev));
      high = true;
    } else if (high) {
      // A block of pure ASCII can be wrong in one way only, by following an unfinished character,
      // so the cheaper test on the previous block is enough.
      errors = _mm_or_si128(errors, incomplete_end(prev));
    }
    // Needed after ASCII blocks too: a stale block here would join bytes that are not neighbours.
    prev = in;
    p += 16;
  }
  // The last bytes are copied into a zeroed buffer so that the load does not run past `end`.
  alignas(16) char tail[16] = {};
  std::size_t left = static_cast<std::size_t>(end - p);
  std::memcpy(tail, p, left);
  __m128i in = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
  // The zero padding looks like control characters, so only the low `left` bits count. With none
  // of them set, `n` is `left` and the result is `end`.
  int mask = _mm_movemask_epi8(stops(in)) & ((1 << left) - 1);
  int n = mask ? __builtin_ctz(static_cast<unsigned>(mask)) : static_cast<int>(left);
  finish(in, n);
  return p + n;
}

// The same with 32 bytes a step where AVX2 is there; the tables repeat in both lanes.
__attribute__((target("avx2"))) inline __m256i twice(__m128i x) { return _mm256_broadcastsi128_si256(x); }

__attribute__((target("avx2"))) __m256i block_errors_avx2(__m256i input, __m256i prev_input) {
  const __m256i byte_1_high_table = twice(table(byte_1_high));
  const __m256i byte_1_low_table = twice(table(byte_1_low));
  const __m256i byte_2_high_table = twice(table(byte_2_high));
  const __m256i low = _mm256_set1_epi8(0x0f);
  // The byte shift works within each 16-byte lane. This puts the upper half of the previous block
  // and the lower half of the input together, so each lane is shifted against the 16 bytes before
  // it, and byte 16 sees byte 15 as its predecessor.
  __m256i joined = _mm256_permute2x128_si256(prev_input, input, 0x21);
  __m256i prev1 = _mm256_alignr_epi8(input, joined, 15);
  __m256i b1h = _mm256_shuffle_epi8(byte_1_high_table, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), low));
  __m256i b1l = _mm256_shuffle_epi8(byte_1_low_table, _mm256_and_si256(prev1, low));
  __m256i b2h = _mm256_shuffle_epi8(byte_2_high_table, _mm256_and_si256(_mm256_srli_epi16(input, 4), low));
  __m256i special = _mm256_and_si256(_mm256_and_si256(b1h, b1l), b2h);
  __m256i prev2 = _mm256_alignr_epi8(input, joined, 14);
  __m256i prev3 = _mm256_alignr_epi8(input, joined, 13);
  __m256i third = _mm256_subs_epu8(prev2, _mm256_set1_epi8(static_cast<char>(0xe0 - 0x80)));
  __m256i fourth = _mm256_subs_epu8(prev3, _mm256_set1_epi8(static_cast<char>(0xf0 - 0x80)));
  __m256i must23 = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
  return _mm256_xor_si256(must23, special);
}

__attribute__((target("avx2"))) __m256i incomplete_end_avx2(__m256i block) {
  // The limits apply to the last three of the 32 bytes; ff elsewhere always subtracts to zero.
  const __m256i max = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                       -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xf0 - 1),
                                       static_cast<char>(0xe0 - 1), static_cast<char>(0xc0 - 1));
  return _mm256_subs_epu8(block, max);
}

__attribute__((target("avx2"))) __m256i stops_avx2(__m256i x) {
  const __m256i quote = _mm256_set1_epi8('"');
  const __m256i slash = _mm256_set1_epi8('\\');
  const __m256i space = _mm256_set1_epi8(0x1f);
  return _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(x, quote), _mm256_cmpeq_epi8(x, slash)),
                         _mm256_cmpeq_epi8(_mm256_max_epu8(x, space), space));
}

// The last block of a run: only the bytes before the stop belong to it.
__attribute__((target("avx2"))) bool finish_avx2(__m256i in, int n, __m256i prev, __m256i errors, bool high) {
  const __m256i index = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                         22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
  __m256i part = _mm256_and_si256(in, _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(n)), index));
  if (high || _mm256_movemask_epi8(part)) {
    errors = _mm256_or_si256(errors, block_errors_avx2(part, prev));
    errors = _mm256_or_si256(errors, block_errors_avx2(_mm256_setzero_si256(), part));
  }
  // True when no error bit is set in the whole register.
  return _mm256_testz_si256(errors, errors);
}

// Follows the 16-byte scan step for step, with the same demand on where a run starts.
__attribute__((target("avx2"))) const char* scan_checked_avx2(const char* p, const char* end, bool& valid) {
  __m256i errors = _mm256_setzero_si256();
  __m256i prev = _mm256_setzero_si256();
  bool high = false;
  while (end - p >= 32) {
    __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(stops_avx2(in)));
    if (mask) {
      int n = __builtin_ctz(mask);
      if (!finish_avx2(in, n, prev, errors, high)) valid = false;
      return p + n;
    }
    if (_mm256_movemask_epi8(in)) {
      errors = _mm256_or_si256(errors, block_errors_avx2(in, prev));
      high = true;
    } else if (high) {
      errors = _mm256_or_si256(errors, incomplete_end_avx2(prev));
    }
    prev = in;
    p += 32;
  }
  alignas(32) char tail[32] = {};
  std::size_t left = static_cast<std::size_t>(end - p);
  std::memcpy(tail, p, left);
  __m256i in = _mm256_load_si256(reinterpret_cast<const __m256i*>(tail));
  // A shift by 32 is undefined for a 32-bit value, hence the guard. With 3 bytes left the mask is
  // 7.
  unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(stops_avx2(in))) & ((left >= 32 ? 0u : (1u << left)) - 1u);
  int n = mask ? __builtin_ctz(mask) : static_cast<int>(left);
  if (!finish_avx2(in, n, prev, errors, high)) valid = false;
  return p + n;
}

// Set while this file's statics are initialized and false until then, so a call from an earlier
// static initializer takes a narrower path.
const bool has_avx2 = __builtin_cpu_supports("avx2");
const bool has_ssse3 = __builtin_cpu_supports("ssse3");

}  // namespace
#endif

// Two passes instead of one: the run is found first, and its bytes are checked only when `high`
// comes back set.
const char* scan_checked_plain(const char* p, const char* end, bool& valid) {
  bool high = false;
  const char* q = scan_string(p, end, high);
  if (high && !valid_utf8_scalar(p, static_cast<std::size_t>(q - p))) valid = false;
  return q;
}

// Leaves AVX2 out even where the processor has it, so the 16-byte path can be chosen on such a
// machine as well.
const char* scan_checked_narrow(const char* p, const char* end, bool& valid) {
#if defined(__x86_64__)
  if (has_ssse3) return scan_checked_ssse3(p, end, valid);
#endif
  return scan_checked_plain(p, end, valid);
}

// Widest first. The tests must guard the calls: running the wider functions on a processor without
// those instructions would fault.
const char* scan_checked(const char* p, const char* end, bool& valid) {
#if defined(__x86_64__)
  if (has_avx2) return scan_checked_avx2(p, end, valid);
  if (has_ssse3) return scan_checked_ssse3(p, end, valid);
#endif
  return scan_checked_plain(p, end, valid);
}

}  // namespace sorvik::json
