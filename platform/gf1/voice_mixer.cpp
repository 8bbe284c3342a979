#include "platform/gf1/voice_mixer.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define GF1_AVX2_KERNEL 1
#include <immintrin.h>
#endif

namespace pc::gf1 {
namespace {

#if defined(GF1_AVX2_KERNEL)
// Whether the processor and the system run AVX2 (the features are read
// first: this may run before the runtime's own start-up code has done so).
bool cpu_has_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
bool avx2_kernel_on = cpu_has_avx2();
#endif

constexpr std::uint64_t kNoBoundary = ~std::uint64_t{0};
constexpr int kAccumulatorShift = VoiceMixer::kAccumulatorShift;

// Interpolated 8-bit sample at a 20.9 position, in 1/512 sample steps.
inline std::int32_t sample8(const std::int8_t* m, std::uint32_t p) {
  const std::uint32_t i = p >> kFractionBits;
  const std::int32_t f = static_cast<std::int32_t>(p & kFractionMask);
  const std::int32_t a = m[i];
  const std::int32_t b = m[i + 1];
  return a * 512 + (b - a) * f;
}

// 16-bit voices count in 16-bit words; word i lies at the byte address whose
// bits 17-1 are the word's bits 16-0, bits 19-18 kept (the card's 256 KB banks).
inline std::int32_t word_at(const std::int8_t* m, std::uint32_t i) {
  i &= SampleMemory::kAddressMask;
  const std::uint32_t a = (i & 0xC0000) | ((i & 0x1FFFF) << 1);
  const auto lo = static_cast<std::uint8_t>(m[a]);
  const auto hi = static_cast<std::uint8_t>(m[a + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

// Interpolated 16-bit sample in 1/512 steps of a 16-bit value.
inline std::int64_t sample16(const std::int8_t* m, std::uint32_t p) {
  const std::uint32_t i = p >> kFractionBits;
  const std::int64_t f = p & kFractionMask;
  const std::int64_t a = word_at(m, i);
  const std::int64_t b = word_at(m, i + 1);
  return a * 512 + (b - a) * f;
}

#if defined(GF1_AVX2_KERNEL)
// Eight frames at a time of an 8-bit voice, exactly as the scalar loop below
// computes them: each frame's two neighbouring samples a and b land in the
// high bytes of the two 16-bit halves of its lane, one multiply-add of those
// by (512 - f, f) gives 256 x (a x (512 - f) + b x f), which is 256 times the
// scalar loop's a x 512 + (b - a) x f and stays within 2^24, and the frame's
// value goes to both of its 64-bit accumulators through one signed
// 32 x 32 -> 64 multiply by (left gain, right gain). At up to two samples a
// frame (kWindow) the eight frames read within 16 bytes, which one load and a
// byte shuffle serve; faster voices gather. Handles the whole groups of eight
// among the n frames and returns how many frames it did.
inline constexpr std::uint32_t kWindowMaxIncrement = 1024;  // 7 steps + a fraction stay within 15 bytes

template <bool kDown, bool kWindow>
__attribute__((target("avx2"))) std::size_t emit8_avx2(const std::int8_t* m, std::uint32_t p, std::uint32_t inc,
                                                        std::int64_t gl, std::int64_t gr, std::int64_t* acc,
                                                        std::size_t n) {
  const std::size_t groups = n / 8;
  const __m256i lanes = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                           _mm256_set1_epi32(static_cast<int>(inc)));
  const __m256i start = _mm256_set1_epi32(static_cast<int>(p));
  __m256i pos = kDown ? _mm256_sub_epi32(start, lanes) : _mm256_add_epi32(start, lanes);
  const __m256i step = _mm256_set1_epi32(static_cast<int>(8 * inc));
  const __m256i fraction_mask = _mm256_set1_epi32(static_cast<int>(kFractionMask));
  const __m256i full_weight = _mm256_set1_epi32(512);
  // Shuffle control of a lane whose samples are at byte offset 0: zero, a, zero, b.
  const __m256i pair_at_zero = _mm256_set1_epi32(static_cast<int>(0x01800080u));
  // For gathered lanes (a and b in the lane's bytes 0 and 1), the same within each lane.
  const __m256i spread_gathered = _mm256_setr_epi8(
      -128, 0, -128, 1, -128, 4, -128, 5, -128, 8, -128, 9, -128, 12, -128, 13,
      -128, 0, -128, 1, -128, 4, -128, 5, -128, 8, -128, 9, -128, 12, -128, 13);
  const __m256i gains = _mm256_setr_epi64x(gl, gr, gl, gr);
  // Frame k's value into the low halves of the 64-bit lanes for (left, right)
  // of frames k and k + 1.
  const __m256i pick0 = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
  const __m256i pick1 = _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3);
  const __m256i pick2 = _mm256_setr_epi32(4, 4, 4, 4, 5, 5, 5, 5);
  const __m256i pick3 = _mm256_setr_epi32(6, 6, 6, 6, 7, 7, 7, 7);

  std::uint32_t lowest = kDown ? p - 7 * inc : p;  // the group's lowest position
  for (std::size_t g = 0; g < groups; ++g) {
    const __m256i index = _mm256_srli_epi32(pos, kFractionBits);
    const __m256i f = _mm256_and_si256(pos, fraction_mask);
    __m256i pairs;  // per lane: a << 8 in the low 16 bits, b << 8 in the high 16 bits
    if constexpr (kWindow) {
      // Sixteen bytes from the lowest sample on, in both halves; each frame
      // picks its two bytes from where its samples lie.
      const std::uint32_t first = lowest >> kFractionBits;
      const __m256i window = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m + first)));
      const __m256i at = _mm256_sub_epi32(index, _mm256_set1_epi32(static_cast<int>(first)));
      const __m256i picks =
          _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(at, 8), _mm256_slli_epi32(at, 24)), pair_at_zero);
      pairs = _mm256_shuffle_epi8(window, picks);
      lowest = kDown ? lowest - 8 * inc : lowest + 8 * inc;
    } else {
      const __m256i bytes = _mm256_i32gather_epi32(reinterpret_cast<const int*>(m), index, 1);
      pairs = _mm256_shuffle_epi8(bytes, spread_gathered);
    }
    const __m256i weights = _mm256_add_epi32(_mm256_slli_epi32(f, 16), _mm256_sub_epi32(full_weight, f));
    const __m256i sample = _mm256_srai_epi32(_mm256_madd_epi16(pairs, weights), 8);
    __m256i* out = reinterpret_cast<__m256i*>(acc + 16 * g);
    const __m256i frames01 = _mm256_mul_epi32(_mm256_permutevar8x32_epi32(sample, pick0), gains);
    const __m256i frames23 = _mm256_mul_epi32(_mm256_permutevar8x32_epi32(sample, pick1), gains);
    const __m256i frames45 = _mm256_mul_epi32(_mm256_permutevar8x32_epi32(sample, pick2), gains);
    const __m256i frames67 = _mm256_mul_epi32(_mm256_permutevar8x32_epi32(sample, pick3), gains);
    _mm256_storeu_si256(out + 0, _mm256_add_epi64(_mm256_loadu_si256(out + 0), frames01));
    _mm256_storeu_si256(out + 1, _mm256_add_epi64(_mm256_loadu_si256(out + 1), frames23));
    _mm256_storeu_si256(out + 2, _mm256_add_epi64(_mm256_loadu_si256(out + 2), frames45));
    _mm256_storeu_si256(out + 3, _mm256_add_epi64(_mm256_loadu_si256(out + 3), frames67));
    pos = kDown ? _mm256_sub_epi32(pos, step) : _mm256_add_epi32(pos, step);
  }
  return 8 * groups;
}
#endif

template <bool kWide, bool kDown>
void emit(const std::int8_t* m, std::uint32_t p, std::uint32_t inc, std::int64_t gl, std::int64_t gr,
          std::int64_t* acc, std::size_t n) {
#if defined(GF1_AVX2_KERNEL)
  if constexpr (!kWide) {
    if (avx2_kernel_on) {
      const std::size_t done = inc <= kWindowMaxIncrement ? emit8_avx2<kDown, true>(m, p, inc, gl, gr, acc, n)
                                                          : emit8_avx2<kDown, false>(m, p, inc, gl, gr, acc, n);
      const auto moved = static_cast<std::uint32_t>(done * inc);
      p = kDown ? p - moved : p + moved;
      acc += 2 * done;
      n -= done;
    }
  }
#endif
  for (std::size_t j = 0; j < n; ++j) {
    if constexpr (kWide) {
      const std::int64_t s = sample16(m, p);
      acc[2 * j] += (s * gl) >> 8;
      acc[2 * j + 1] += (s * gr) >> 8;
    } else {
      const std::int64_t s = sample8(m, p);
      acc[2 * j] += s * gl;
      acc[2 * j + 1] += s * gr;
    }
    if constexpr (kDown) {
      p -= inc;
    } else {
      p += inc;
    }
  }
}

// Frames until the boundary test (made after each step) first fires.
std::uint64_t frames_to_boundary(const Voice& v, std::uint32_t inc) {
  if (!(v.control & control::kDecreasing)) {
    if (v.position >= v.loop_end) return 1;
    if (inc == 0) return kNoBoundary;
    return (std::uint64_t{v.loop_end} - v.position + inc - 1) / inc;
  }
  if (v.position <= v.loop_start) return 1;
  if (inc == 0) return kNoBoundary;
  return (std::uint64_t{v.position} - v.loop_start + inc - 1) / inc;
}

// The step has taken the voice to `p`, at or past its boundary.
void at_boundary(Voice& v, std::int64_t p) {
  const bool down = v.control & control::kDecreasing;
  const std::int64_t start = v.loop_start;
  const std::int64_t end = v.loop_end;
  const std::int64_t len = end - start;
  const std::int64_t over = down ? start - p : p - end;
  if (v.control & control::kIrqEnable) v.control |= control::kIrqPending;

  std::int64_t next = 0;
  if (!(v.control & control::kLoop)) {
    next = down ? start : end;
    v.control |= control::kStopped;
  } else if (len <= 0) {  // empty or inverted loop: sit at its start
    next = start;
    if (v.control & control::kBidirectional) v.control ^= control::kDecreasing;
  } else if (v.control & control::kBidirectional) {
    const std::int64_t o = over % (2 * len);
    if (o <= len) {
      next = down ? start + o : end - o;
      v.control ^= control::kDecreasing;
    } else {
      next = down ? end - (o - len) : start + (o - len);
    }
  } else {
    const std::int64_t o = over % len;
    next = down ? end - o : start + o;
  }
  v.position = static_cast<std::uint32_t>(next) & kPositionMask;
}

// Each accumulated value scaled to an output step and saturated to 16 bits;
// the accumulators go back to zero as they are read, ready for the next block.
// A sum stays below 2^46 in magnitude (32 voices, each below 2^40.5), so the
// scaled value fits 32 bits and the 16-bit saturation is the only clamp.
void to_output(std::int64_t* acc, std::int16_t* out, std::size_t count) {
  std::size_t j = 0;
#if defined(__SSE2__)
  // Eight at a time: the low 32 bits of a logical shift are those of the
  // arithmetic one, and the 32-to-16-bit pack saturates.
  const __m128i zero = _mm_setzero_si128();
  for (; j + 8 <= count; j += 8) {
    __m128i* a = reinterpret_cast<__m128i*>(acc + j);
    const __m128i s0 = _mm_shuffle_epi32(_mm_srli_epi64(_mm_load_si128(a + 0), kAccumulatorShift), 0x08);
    const __m128i s1 = _mm_shuffle_epi32(_mm_srli_epi64(_mm_load_si128(a + 1), kAccumulatorShift), 0x08);
    const __m128i s2 = _mm_shuffle_epi32(_mm_srli_epi64(_mm_load_si128(a + 2), kAccumulatorShift), 0x08);
    const __m128i s3 = _mm_shuffle_epi32(_mm_srli_epi64(_mm_load_si128(a + 3), kAccumulatorShift), 0x08);
    const __m128i lo = _mm_unpacklo_epi64(s0, s1);
    const __m128i hi = _mm_unpacklo_epi64(s2, s3);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_packs_epi32(lo, hi));
    for (int k = 0; k < 4; ++k) _mm_store_si128(a + k, zero);
  }
#endif
  for (; j < count; ++j) {
    const std::int64_t sum = acc[j];
    acc[j] = 0;
    out[j] = static_cast<std::int16_t>(std::clamp<std::int64_t>(sum >> kAccumulatorShift, -32768, 32767));
  }
}

template <bool kWide>
void emit_run(const std::int8_t* m, const Voice& v, std::int64_t* acc, std::size_t n) {
  const std::int64_t gl = v.gain_left;
  const std::int64_t gr = v.gain_right;
  if (v.control & control::kDecreasing) {
    emit<kWide, true>(m, v.position, v.increment(), gl, gr, acc, n);
  } else {
    emit<kWide, false>(m, v.position, v.increment(), gl, gr, acc, n);
  }
}

}  // namespace

bool VoiceMixer::avx2_supported() {
#if defined(GF1_AVX2_KERNEL)
  return cpu_has_avx2();
#else
  return false;
#endif
}

bool VoiceMixer::use_avx2(bool on) {
#if defined(GF1_AVX2_KERNEL)
  avx2_kernel_on = on && avx2_supported();
  return avx2_kernel_on;
#else
  (void)on;
  return false;
#endif
}

void VoiceMixer::run_voice(Voice& v, const SampleMemory& memory, std::int64_t* acc, std::size_t frames) {
  const std::int8_t* m = memory.samples();
  if (v.gain_left == 0 && v.gain_right == 0) acc = nullptr;  // silent: only the position matters
  while (frames > 0 && v.running()) {
    const std::uint32_t inc = v.increment();
    const std::uint64_t k = frames_to_boundary(v, inc);
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(k, frames));
    if (acc) {
      if (v.control & control::kSixteenBit) {
        emit_run<true>(m, v, acc, n);
      } else {
        emit_run<false>(m, v, acc, n);
      }
      acc += 2 * n;
    }
    const std::int64_t step = static_cast<std::int64_t>(n) * inc;
    const std::int64_t p =
        (v.control & control::kDecreasing) ? std::int64_t{v.position} - step : std::int64_t{v.position} + step;
    frames -= n;
    if (n == k) {
      at_boundary(v, p);
    } else {
      v.position = static_cast<std::uint32_t>(p) & kPositionMask;
    }
  }
}

void VoiceMixer::mix(const SampleMemory& memory, Voice* voices, int count, std::int16_t* out,
                     std::size_t frames, bool audible) {
  while (frames > 0) {
    const std::size_t n = std::min(frames, kBlockFrames);
    for (int i = 0; i < count; ++i) {
      if (voices[i].running()) run_voice(voices[i], memory, audible ? acc_.data() : nullptr, n);
    }
    if (audible) {
      to_output(acc_.data(), out, 2 * n);
    } else {
      std::fill_n(out, 2 * n, std::int16_t{0});
    }
    out += 2 * n;
    frames -= n;
  }
}

}  // namespace pc::gf1
