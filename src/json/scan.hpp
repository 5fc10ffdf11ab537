// Finding the end of a plain run of string text, shared by the reader and the writer.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sorvik::json {

// The first byte at or after p that ends a plain run of string text: a quote, a backslash or a
// control character. Also tells whether the run held any byte above 0x7f.
inline const char* scan_string(const char* p, const char* end, bool& high) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i slash = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(0x1f);
  __m128i any_high = _mm_setzero_si128();
  while (end - p >= 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, slash)),
                                _mm_cmpeq_epi8(_mm_max_epu8(x, space), space));
    int mask = _mm_movemask_epi8(stop);
    if (mask) {
      int n = __builtin_ctz(static_cast<unsigned>(mask));
      // Only the bytes before the stop count for the high-byte flag.
      int high_mask = _mm_movemask_epi8(x) & ((1 << n) - 1);
      if (high_mask || _mm_movemask_epi8(any_high)) high = true;
      return p + n;
    }
    any_high = _mm_or_si128(any_high, x);
    p += 16;
  }
  if (_mm_movemask_epi8(any_high)) high = true;
#endif
  for (; p < end; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\' || c < 0x20) return p;
    if (c & 0x80) high = true;
  }
  return p;
}

}  // namespace sorvik::json
