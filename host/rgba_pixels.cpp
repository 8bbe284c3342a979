#include "host/rgba_pixels.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define RGBA_PIXELS_X86 1
#endif

namespace host {
namespace {

void rgb_to_rgba_plain(const std::uint8_t* rgb, std::size_t count, std::uint32_t* out) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t bytes[4] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 0xFF};
    std::memcpy(&out[i], bytes, 4);
  }
}

#ifdef RGBA_PIXELS_X86
// Four pixels from the first 12 of 16 bytes: each to its own 4 bytes, the
// fourth one (which the shuffle zeroes) set to 255.
__attribute__((target("ssse3"))) void rgb_to_rgba_ssse3(const std::uint8_t* rgb, std::size_t count,
                                                        std::uint32_t* out) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  std::size_t i = 0;
  // 16 pixels (48 bytes) a step; each load of 16 bytes stays inside them.
  for (; i + 16 <= count; i += 16) {
    const std::uint8_t* in = rgb + 3 * i;
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
    const __m128i p0 = a;                          // pixels 0-3 at byte 0
    const __m128i p1 = _mm_alignr_epi8(b, a, 12);  // pixels 4-7 at byte 12
    const __m128i p2 = _mm_alignr_epi8(c, b, 8);   // pixels 8-11 at byte 24
    const __m128i p3 = _mm_srli_si128(c, 4);       // pixels 12-15 at byte 36
    __m128i* o = reinterpret_cast<__m128i*>(out + i);
    _mm_storeu_si128(o, _mm_or_si128(_mm_shuffle_epi8(p0, spread), alpha));
    _mm_storeu_si128(o + 1, _mm_or_si128(_mm_shuffle_epi8(p1, spread), alpha));
    _mm_storeu_si128(o + 2, _mm_or_si128(_mm_shuffle_epi8(p2, spread), alpha));
    _mm_storeu_si128(o + 3, _mm_or_si128(_mm_shuffle_epi8(p3, spread), alpha));
  }
  rgb_to_rgba_plain(rgb + 3 * i, count - i, out + i);
}

const bool has_ssse3 = __builtin_cpu_supports("ssse3");
#endif

}  // namespace

void rgb_to_rgba(const std::uint8_t* rgb, std::size_t count, std::uint32_t* out) {
#ifdef RGBA_PIXELS_X86
  if (has_ssse3) return rgb_to_rgba_ssse3(rgb, count, out);
#endif
  rgb_to_rgba_plain(rgb, count, out);
}

}  // namespace host
