#include "host/outputs/crc32.h"

#include <zlib.h>

#include <array>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define DEMO_CRC32_FOLDING 1
#endif

namespace host {

namespace {

#ifdef DEMO_CRC32_FOLDING

// The trace takes the CRC of every frame's pixels (some 650 MB in a whole
// show), so on processors with carry-less multiplication the bulk of a buffer
// is folded 64 bytes a step: four 128-bit lanes are multiplied forward by
// x^(512+-32) mod P and added to the next 64 bytes, then folded into one lane,
// and the 128-bit remainder is reduced to 32 bits (Barrett reduction in the
// bit-reflected domain). The constants are powers of x modulo the reflected
// polynomial 1DB710641h; the result equals the table-driven CRC bit for bit.
constexpr std::uint64_t k_fold_512_low = 0x154442bd4;   // x^(4*128+32) mod P
constexpr std::uint64_t k_fold_512_high = 0x1c6e41596;  // x^(4*128-32) mod P
constexpr std::uint64_t k_fold_128_low = 0x1751997d0;   // x^(128+32) mod P
constexpr std::uint64_t k_fold_128_high = 0x0ccaa009e;  // x^(128-32) mod P
constexpr std::uint64_t k_fold_64 = 0x163cd6124;        // x^64 mod P
constexpr std::uint64_t k_polynomial = 0x1db710641;     // P, reflected
constexpr std::uint64_t k_barrett_mu = 0x1f7011641;     // floor(x^64 / P), reflected

__attribute__((target("pclmul,sse2"))) inline __m128i fold(__m128i lane, __m128i constants, __m128i next) {
  const __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
  const __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
  return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

__attribute__((target("pclmul,sse2"))) inline __m128i load(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// `state` is the running register (not inverted); `size` is a multiple of 16, at least 64.
__attribute__((target("pclmul,sse2")))
std::uint32_t fold_bulk(std::uint32_t state, const std::uint8_t* p, std::size_t size) {
  __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(state)));
  __m128i x1 = load(p + 16);
  __m128i x2 = load(p + 32);
  __m128i x3 = load(p + 48);
  p += 64;
  size -= 64;
  const __m128i k512 = _mm_set_epi64x(static_cast<long long>(k_fold_512_high), static_cast<long long>(k_fold_512_low));
  while (size >= 64) {
    x0 = fold(x0, k512, load(p));
    x1 = fold(x1, k512, load(p + 16));
    x2 = fold(x2, k512, load(p + 32));
    x3 = fold(x3, k512, load(p + 48));
    p += 64;
    size -= 64;
  }
  const __m128i k128 = _mm_set_epi64x(static_cast<long long>(k_fold_128_high), static_cast<long long>(k_fold_128_low));
  __m128i x = fold(x0, k128, x1);
  x = fold(x, k128, x2);
  x = fold(x, k128, x3);
  while (size >= 16) {
    x = fold(x, k128, load(p));
    p += 16;
    size -= 16;
  }
  // 128 bits to 64: the low half times x^(128-32), added to the high half.
  x = _mm_xor_si128(_mm_clmulepi64_si128(k128, x, 0x01), _mm_srli_si128(x, 8));
  // 64 bits to 32 more: the low 32 bits times x^64.
  const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
  const __m128i k64 = _mm_set_epi64x(0, static_cast<long long>(k_fold_64));
  x = _mm_xor_si128(_mm_srli_si128(x, 4), _mm_clmulepi64_si128(_mm_and_si128(x, mask32), k64, 0x00));
  // Barrett reduction to the 32-bit remainder.
  const __m128i barrett = _mm_set_epi64x(static_cast<long long>(k_barrett_mu), static_cast<long long>(k_polynomial));
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), barrett, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), barrett, 0x00);
  x = _mm_xor_si128(x, t);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x, 4)));
}

// The CRC's byte step on a register of its own: the register times x^8 modulo the polynomial.
constexpr std::array<std::uint32_t, 256> kByteStep = [] {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t b = 0; b < 256; ++b) {
    std::uint32_t r = b;
    for (int i = 0; i < 8; ++i) r = (r >> 1) ^ ((r & 1) ? 0xEDB88320u : 0);
    t[b] = r;
  }
  return t;
}();

// The CRCs of the pieces, each multiplied by its piece's power of x, added
// up: the carry-less products (at most 63 bits each) are summed first and
// the sum is reduced once. A product one bit up has x^0 at bit 63, so it is
// x^32 * low half + high half (bit-reflected), and the low half times x^32 is
// what four zero bytes through the CRC make of it.
__attribute__((target("pclmul,sse2")))
std::uint32_t join_by_multiplying(const std::uint32_t* crcs, const std::uint32_t* shifts, std::size_t count) {
  __m128i sum = _mm_setzero_si128();
  for (std::size_t i = 0; i < count; ++i) {
    sum = _mm_xor_si128(sum, _mm_clmulepi64_si128(_mm_cvtsi32_si128(static_cast<int>(crcs[i])),
                                                  _mm_cvtsi32_si128(static_cast<int>(shifts[i])), 0x00));
  }
  std::uint64_t p;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&p), sum);
  p <<= 1;
  std::uint32_t r = static_cast<std::uint32_t>(p);
  for (int i = 0; i < 4; ++i) r = (r >> 8) ^ kByteStep[r & 0xFF];
  return r ^ static_cast<std::uint32_t>(p >> 32);
}

bool folding_available() {
  static const bool available = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
  return available;
}

#endif

std::uint32_t table_crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
  return static_cast<std::uint32_t>(::crc32_z(crc, data, size));
}

}  // namespace

std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
#ifdef DEMO_CRC32_FOLDING
  if (size >= 64 && folding_available()) {
    const std::size_t bulk = size & ~std::size_t{15};
    crc = ~fold_bulk(~crc, data, bulk);
    return bulk == size ? crc : table_crc32(data + bulk, size - bulk, crc);
  }
#endif
  return table_crc32(data, size, crc);
}

std::uint32_t reference_crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
  return table_crc32(data, size, crc);
}

Crc32Pieces::Crc32Pieces(std::size_t length, std::size_t count)
    : length_(length), step_(static_cast<std::uint32_t>(::crc32_combine_gen(static_cast<z_off_t>(length)))) {
  shifts_.resize(count);
  std::uint32_t shift = 0x80000000u;  // x^0, bit-reflected
  for (std::size_t i = count; i-- > 0;) {
    shifts_[i] = shift;
    shift = static_cast<std::uint32_t>(::crc32_combine_op(shift, 0, step_));  // times x^(8 * length)
  }
}

std::uint32_t Crc32Pieces::join(const std::uint32_t* crcs) const {
#ifdef DEMO_CRC32_FOLDING
  if (folding_available()) return join_by_multiplying(crcs, shifts_.data(), shifts_.size());
#endif
  return reference_join(crcs);
}

std::uint32_t Crc32Pieces::reference_join(const std::uint32_t* crcs) const {
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < shifts_.size(); ++i)
    crc = static_cast<std::uint32_t>(::crc32_combine_op(crc, crcs[i], step_));
  return crc;
}

}  // namespace host
