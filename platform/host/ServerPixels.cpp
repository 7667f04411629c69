#include "platform/host/ServerPixels.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace host {

// As 32-bit words read least significant byte first: the frame's byte order reversed, less its top
// byte.
void ToServerPixels(const uint8_t* __restrict from, uint8_t* __restrict to, int32_t pixels) {
  int32_t x = 0;
#if defined(__SSE2__)
  const __m128i low = _mm_set1_epi32(0x0000FF00), middle = _mm_set1_epi32(0x00FF0000);
  for (; x + 4 <= pixels; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + size_t(x) * 4));
    const __m128i out = _mm_or_si128(_mm_or_si128(_mm_srli_epi32(v, 24), _mm_and_si128(_mm_srli_epi32(v, 8), low)),
                                     _mm_and_si128(_mm_slli_epi32(v, 8), middle));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + size_t(x) * 4), out);
  }
#endif
  for (; x < pixels; ++x) {
    const uint8_t* f = from + size_t(x) * 4;
    uint8_t* t = to + size_t(x) * 4;
    t[0] = f[3];
    t[1] = f[2];
    t[2] = f[1];
    t[3] = 0;
  }
}

}  // namespace host
