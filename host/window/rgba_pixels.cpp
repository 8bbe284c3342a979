#include "host/window/rgba_pixels.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define RGBA_PIXELS_X86 1
#endif

namespace host {
namespace {

// Output byte k of a pixel is its input byte kFrom(k): r, g, b (0, 1, 2) in
// that order, or b, g, r; the fourth is 255.
template <bool kBlueFirst>
constexpr int kFrom(int k) {
  return kBlueFirst ? 2 - k : k;
}

template <bool kBlueFirst>
void rgb_to_four_plain(const std::uint8_t* rgb, std::size_t count, std::uint32_t* out) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t bytes[4] = {rgb[3 * i + kFrom<kBlueFirst>(0)], rgb[3 * i + 1],
                                   rgb[3 * i + kFrom<kBlueFirst>(2)], 0xFF};
    std::memcpy(&out[i], bytes, 4);
  }
}

#ifdef RGBA_PIXELS_X86
// Four pixels from the first 12 of 16 bytes: each to its own 4 bytes, the
// fourth one (which the shuffle zeroes) set to 255.
template <bool kBlueFirst>
__attribute__((target("ssse3"))) void rgb_to_four_ssse3(const std::uint8_t* rgb, std::size_t count,
                                                        std::uint32_t* out) {
  constexpr char a = kFrom<kBlueFirst>(0), c = kFrom<kBlueFirst>(2);
  const __m128i spread = _mm_setr_epi8(a, 1, c, -1, a + 3, 4, c + 3, -1, a + 6, 7, c + 6, -1, a + 9, 10, c + 9, -1);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  std::size_t i = 0;
  // 16 pixels (48 bytes) a step; each load of 16 bytes stays inside them.
  for (; i + 16 <= count; i += 16) {
    const std::uint8_t* in = rgb + 3 * i;
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
    const __m128i z = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
    const __m128i p0 = x;                          // pixels 0-3 at byte 0
    const __m128i p1 = _mm_alignr_epi8(y, x, 12);  // pixels 4-7 at byte 12
    const __m128i p2 = _mm_alignr_epi8(z, y, 8);   // pixels 8-11 at byte 24
    const __m128i p3 = _mm_srli_si128(z, 4);       // pixels 12-15 at byte 36
    __m128i* o = reinterpret_cast<__m128i*>(out + i);
    _mm_storeu_si128(o, _mm_or_si128(_mm_shuffle_epi8(p0, spread), alpha));
    _mm_storeu_si128(o + 1, _mm_or_si128(_mm_shuffle_epi8(p1, spread), alpha));
    _mm_storeu_si128(o + 2, _mm_or_si128(_mm_shuffle_epi8(p2, spread), alpha));
    _mm_storeu_si128(o + 3, _mm_or_si128(_mm_shuffle_epi8(p3, spread), alpha));
  }
  rgb_to_four_plain<kBlueFirst>(rgb + 3 * i, count - i, out + i);
}

const bool has_ssse3 = __builtin_cpu_supports("ssse3");
#endif

template <bool kBlueFirst>
void rgb_to_four(const std::uint8_t* rgb, std::size_t count, std::uint32_t* out) {
#ifdef RGBA_PIXELS_X86
  if (has_ssse3) return rgb_to_four_ssse3<kBlueFirst>(rgb, count, out);
#endif
  rgb_to_four_plain<kBlueFirst>(rgb, count, out);
}

}  // namespace

void rgb_to_rgba(const std::uint8_t* rgb, std::size_t count, std::uint32_t* out) { rgb_to_four<false>(rgb, count, out); }

void rgb_to_bgra(const std::uint8_t* rgb, std::size_t count, std::uint32_t* out) { rgb_to_four<true>(rgb, count, out); }

}  // namespace host
