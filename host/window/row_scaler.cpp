/*
 * Maps each output pixel of a row to a source pixel once per pair of widths, then applies that map
 * to row after row. prepare() must run before scale(), which uses shuffles when each block of 8
 * outputs draws on 8 neighbouring source pixels, gathers otherwise, and a plain loop for the
 * remainder or without AVX2.
 */
#include "host/window/row_scaler.h"

#include <algorithm>

#include "host/canvas.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ROW_SCALER_X86 1
#endif

namespace host {
namespace {

#ifdef ROW_SCALER_X86
const bool has_avx2 = __builtin_cpu_supports("avx2");

// Each 8 output pixels from 8 source pixels loaded at once, moved to their
// places by one shuffle across the lanes.
__attribute__((target("avx2"))) void scale_blocks(const std::uint32_t* in, std::uint32_t* out, const std::int32_t* first,
                                                  const std::int32_t* offsets, int blocks) {
  for (int b = 0; b < blocks; ++b) {
    // Loads 8 pixels even when fewer are needed: starting at the last source pixel it reads 7
    // beyond the row, which is why callers provide kReadPast.
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + first[b]));
    const __m256i from = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets + 8 * b));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * b), _mm256_permutevar8x32_epi32(pixels, from));
  }
}

// Each 8 output pixels gathered from wherever they come from (rows made
// narrower, where 8 output pixels span more than 8 source pixels).
__attribute__((target("avx2"))) void gather_blocks(const std::uint32_t* in, std::uint32_t* out,
                                                   const std::int32_t* index, int blocks) {
  for (int b = 0; b < blocks; ++b) {
    const __m256i from = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + 8 * b));
    const __m256i pixels = _mm256_i32gather_epi32(reinterpret_cast<const int*>(in), from, 4);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * b), pixels);
  }
}
#endif

}  // namespace

void RowScaler::prepare(int source, int picture) {
  source_ = std::max(source, 0);
  picture_ = std::max(picture, 0);
  index_.resize(static_cast<std::size_t>(picture_));
  for (int x = 0; x < picture_; ++x) index_[static_cast<std::size_t>(x)] = canvas_source_index(x, source_, picture_);
  const int blocks = picture_ / 8;
  block_first_.resize(static_cast<std::size_t>(blocks));
  block_offsets_.resize(static_cast<std::size_t>(blocks) * 8);
  blocks_ = true;
  for (int b = 0; b < blocks; ++b) {
    const std::int32_t first = index_[static_cast<std::size_t>(8 * b)];
    block_first_[static_cast<std::size_t>(b)] = first;
    for (int i = 0; i < 8; ++i) {
      const std::int32_t offset = index_[static_cast<std::size_t>(8 * b + i)] - first;
      // One block too wide sends the whole row to the gather path. Going from 320 to 960, outputs
      // 8 to 15 have offsets 0 1 1 1 2 2 2 3 and fit; from 640 to 320 the first block already
      // reaches offset 14.
      blocks_ = blocks_ && offset < 8;
      block_offsets_[static_cast<std::size_t>(8 * b + i)] = offset & 7;
    }
  }
}

void RowScaler::scale(const std::uint32_t* in, std::uint32_t* out) const {
  int x = 0;
#ifdef ROW_SCALER_X86
  if (has_avx2) {
    const int blocks = picture_ / 8;
    if (blocks_) {
      scale_blocks(in, out, block_first_.data(), block_offsets_.data(), blocks);
    } else {
      gather_blocks(in, out, index_.data(), blocks);
    }
    x = 8 * blocks;
  }
#endif
  // With 20 output pixels the blocks cover 0 to 15 and this loop 16 to 19; without AVX2 it does
  // them all.
  for (; x < picture_; ++x) out[x] = in[index_[static_cast<std::size_t>(x)]];
}

}  // namespace host
