#include "host/outputs/frame_yuv.h"

#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define FRAME_YUV_X86 1
#endif

#include "host/outputs/y4m_writer.h"

namespace host {
namespace {

constexpr int kW = kCanvasWidth;
constexpr int kBlocks = kPictureWidth / 2;  // 312 chroma blocks across the picture

bool cpu_has_avx2() {
#ifdef FRAME_YUV_X86
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}
bool avx2_on = cpu_has_avx2();

// The luma equation without its clamp: for bytes in, 16 + ... stays within
// 16..235.
inline std::uint8_t luma_of(int r, int g, int b) {
  return static_cast<std::uint8_t>((66 * r + 129 * g + 25 * b + 128 + (16 << 8)) >> 8);
}

// The chroma equations take the sums of a block's four pixels, r4, g4, b4:
//   cb = 128 + ((-38 r4 - 74 g4 + 112 b4 + 512) >> 10)
//   cr = 128 + ((112 r4 - 94 g4 - 18 b4 + 512) >> 10).
// Every weight is even, so with X = -19 r4 - 37 g4 + 56 b4 (or the red one)
// cb = 128 + ((X + 256) >> 9). X is the sum of the block's two lines' X, each
// within +-28560 (16 bits). Two such halves h1, h2 finish as
// 128 + ((h1 + h2 + 256) >> 9), which equals 128 + ((floor((h1 + h2) / 2) +
// 128) >> 8) since the dropped half never reaches the next multiple of 256:
// 16-bit work throughout for the vector loop.
inline std::int16_t blue_half(int r2, int g2, int b2) { return static_cast<std::int16_t>(-19 * r2 - 37 * g2 + 56 * b2); }
inline std::int16_t red_half(int r2, int g2, int b2) { return static_cast<std::int16_t>(56 * r2 - 47 * g2 - 9 * b2); }
inline std::uint8_t chroma_of_halves(int h1, int h2) { return static_cast<std::uint8_t>(128 + ((h1 + h2 + 256) >> 9)); }

void split_line_plain(const std::uint8_t* __restrict src, int w, FrameToYuv::Planes& p) {
  for (int c = 0; c < w; ++c) {
    const std::uint8_t r = src[3 * c], g = src[3 * c + 1], b = src[3 * c + 2];
    p.r[c] = r;
    p.g[c] = g;
    p.b[c] = b;
    p.y[c] = luma_of(r, g, b);
  }
}

void halves_plain(const FrameToYuv::Planes& p, FrameToYuv::Row& row) {
  for (int k = 0; k < kBlocks; ++k) {
    const int r2 = p.pair[0][k] + p.pair[3][k], g2 = p.pair[1][k] + p.pair[4][k], b2 = p.pair[2][k] + p.pair[5][k];
    row.cb[k] = blue_half(r2, g2, b2);
    row.cr[k] = red_half(r2, g2, b2);
  }
}

void chroma_row_plain(const std::int16_t* top, const std::int16_t* bottom, std::uint8_t* out) {
  for (int k = 0; k < kBlocks; ++k) out[k] = chroma_of_halves(top[k], bottom[k]);
}

#ifdef FRAME_YUV_X86
// Sixteen pixels (48 bytes) a step into their r, g, b planes, and their luma.
__attribute__((target("avx2"))) void split_line_avx2(const std::uint8_t* src, int w, FrameToYuv::Planes& p) {
  // Byte k of each 16-byte load belongs to component k % 3 of pixel k / 3
  // (counted from the load's first byte, whose offset is 0, 16 or 32).
  auto pick = [](int load, int component) {
    alignas(16) std::int8_t m[16];
    for (int i = 0; i < 16; ++i) {
      const int byte = 3 * i + component - 16 * load;
      m[i] = static_cast<std::int8_t>(byte >= 0 && byte < 16 ? byte : -128);
    }
    return _mm_load_si128(reinterpret_cast<const __m128i*>(m));
  };
  static const __m128i masks[3][3] = {{pick(0, 0), pick(1, 0), pick(2, 0)},
                                      {pick(0, 1), pick(1, 1), pick(2, 1)},
                                      {pick(0, 2), pick(1, 2), pick(2, 2)}};
  const __m256i wr = _mm256_set1_epi16(66), wg = _mm256_set1_epi16(129), wb = _mm256_set1_epi16(25);
  const __m256i round = _mm256_set1_epi16(128 + (16 << 8));
  int c = 0;
  for (; c + 16 <= w; c += 16) {
    const std::uint8_t* s = src + 3 * c;
    const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
    const __m128i a2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
    __m128i v[3];
    for (int k = 0; k < 3; ++k)
      v[k] = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a0, masks[k][0]), _mm_shuffle_epi8(a1, masks[k][1])),
                          _mm_shuffle_epi8(a2, masks[k][2]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&p.r[c]), v[0]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&p.g[c]), v[1]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&p.b[c]), v[2]);
    // 66 r + 129 g + 25 b + 4224 stays below 65536: unsigned 16-bit lanes.
    __m256i y = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(v[0]), wr),
                                 _mm256_mullo_epi16(_mm256_cvtepu8_epi16(v[1]), wg));
    y = _mm256_add_epi16(y, _mm256_add_epi16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(v[2]), wb), round));
    y = _mm256_srli_epi16(y, 8);
    const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(y), _mm256_extracti128_si256(y, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&p.y[c]), bytes);
  }
  for (; c < w; ++c) {
    const std::uint8_t r = src[3 * c], g = src[3 * c + 1], b = src[3 * c + 2];
    p.r[c] = r;
    p.g[c] = g;
    p.b[c] = b;
    p.y[c] = luma_of(r, g, b);
  }
}

__attribute__((target("avx2"))) inline __m256i wide(const std::vector<std::uint8_t>& plane, int k) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&plane[k])));
}
__attribute__((target("avx2"))) inline __m256i w16(int v) { return _mm256_set1_epi16(static_cast<std::int16_t>(v)); }

// Sixteen blocks a step (the pair planes and the row have room for the
// last step's extra eight).
__attribute__((target("avx2"))) void halves_avx2(const FrameToYuv::Planes& p, FrameToYuv::Row& row) {
  for (int k = 0; k < kBlocks; k += 16) {
    const __m256i r2 = _mm256_add_epi16(wide(p.pair[0], k), wide(p.pair[3], k));
    const __m256i g2 = _mm256_add_epi16(wide(p.pair[1], k), wide(p.pair[4], k));
    const __m256i b2 = _mm256_add_epi16(wide(p.pair[2], k), wide(p.pair[5], k));
    // The results fit 16 bits, so the low halves of the products are exact.
    const __m256i cb = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(r2, w16(-19)), _mm256_mullo_epi16(g2, w16(-37))),
        _mm256_mullo_epi16(b2, w16(56)));
    const __m256i cr = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(r2, w16(56)), _mm256_mullo_epi16(g2, w16(-47))),
        _mm256_mullo_epi16(b2, w16(-9)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(&row.cb[k]), cb);
    _mm256_store_si256(reinterpret_cast<__m256i*>(&row.cr[k]), cr);
  }
}

__attribute__((target("avx2"))) inline __m256i chroma_of_halves_avx2(const std::int16_t* top,
                                                                     const std::int16_t* bottom) {
  const __m256i t = _mm256_load_si256(reinterpret_cast<const __m256i*>(top));
  const __m256i u = _mm256_load_si256(reinterpret_cast<const __m256i*>(bottom));
  // floor((t + u) / 2) without leaving 16 bits, then the rounding shift.
  const __m256i mean = _mm256_add_epi16(_mm256_add_epi16(_mm256_srai_epi16(t, 1), _mm256_srai_epi16(u, 1)),
                                        _mm256_and_si256(_mm256_and_si256(t, u), _mm256_set1_epi16(1)));
  const __m256i half = _mm256_set1_epi16(128);
  return _mm256_add_epi16(_mm256_srai_epi16(_mm256_add_epi16(mean, half), 8), half);
}

// Both chroma planes' blocks of one block line, 32 a step: the 312 blocks are
// nine whole steps and a last one of 24.
__attribute__((target("avx2"))) void chroma_rows_avx2(const FrameToYuv::Row& top, const FrameToYuv::Row& bottom,
                                                     std::uint8_t* cb, std::uint8_t* cr) {
  static_assert(kBlocks == 9 * 32 + 24);
  const std::int16_t* halves[2][2] = {{top.cb, bottom.cb}, {top.cr, bottom.cr}};
  std::uint8_t* out[2] = {cb, cr};
  for (int plane = 0; plane < 2; ++plane) {
    const std::int16_t* t = halves[plane][0];
    const std::int16_t* u = halves[plane][1];
    std::uint8_t* o = out[plane];
    for (int k = 0; k < FrameToYuv::kRowBlocks; k += 32) {
      // 16..240 each: packed to bytes, the lanes put back in order.
      const __m256i bytes = _mm256_permute4x64_epi64(
          _mm256_packus_epi16(chroma_of_halves_avx2(t + k, u + k), chroma_of_halves_avx2(t + k + 16, u + k + 16)),
          0xD8);
      if (k + 32 <= kBlocks) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + k), bytes);
      } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + k), _mm256_castsi256_si128(bytes));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + k + 16), _mm256_extracti128_si256(bytes, 1));
      }
    }
  }
}
#endif

}  // namespace

void ByteGather::assign(std::vector<int> index) {
  index_ = std::move(index);
  runs_.clear();
  const int n = static_cast<int>(index_.size());
  for (int start = 0; start < n;) {
    Run run{};
    run.out = start;
    run.in = index_[start];
    int end = start;
    while (end < n && end - start < 16 && index_[end] >= run.in && index_[end] - run.in < 16) {
      run.shuffle[end - start] = static_cast<std::uint8_t>(index_[end] - run.in);
      ++end;
    }
    for (int i = end - start; i < 16; ++i) run.shuffle[i] = 0x80;  // a zero, overwritten by the next run
    runs_.push_back(run);
    start = end;
  }
}

void ByteGather::apply_plain(const std::uint8_t* in, std::uint8_t* out) const {
  const int* index = index_.data();
  for (std::size_t i = 0; i < index_.size(); ++i) out[i] = in[index[i]];
}

#ifdef FRAME_YUV_X86
__attribute__((target("ssse3"))) void ByteGather::apply_shuffled(const std::uint8_t* in, std::uint8_t* out) const {
  for (const Run& run : runs_) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + run.in));
    const __m128i m = _mm_load_si128(reinterpret_cast<const __m128i*>(run.shuffle));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + run.out), _mm_shuffle_epi8(v, m));
  }
}
#else
void ByteGather::apply_shuffled(const std::uint8_t* in, std::uint8_t* out) const { apply_plain(in, out); }
#endif

void ByteGather::apply(const std::uint8_t* in, std::uint8_t* out) const {
  if (avx2_on)
    apply_shuffled(in, out);
  else
    apply_plain(in, out);
}

bool FrameToYuv::avx2_supported() { return cpu_has_avx2(); }

bool FrameToYuv::use_avx2(bool on) {
  avx2_on = on && cpu_has_avx2();
  return avx2_on;
}

void FrameToYuv::take_apart(const pc::FrameImage& frame, int source_line, Row& row) {
  if (row.source == source_line) return;
  const std::uint8_t* src = frame.rgb.data() + static_cast<std::size_t>(source_line) * frame.width * 3;
#ifdef FRAME_YUV_X86
  if (avx2_on)
    split_line_avx2(src, frame.width, planes_);
  else
#endif
    split_line_plain(src, frame.width, planes_);
  columns_.apply(planes_.y.data(), row.y);
  const std::vector<std::uint8_t>* rgb[3] = {&planes_.r, &planes_.g, &planes_.b};
  for (int k = 0; k < 3; ++k) {
    left_.apply(rgb[k]->data(), planes_.pair[k].data());
    right_.apply(rgb[k]->data(), planes_.pair[3 + k].data());
  }
#ifdef FRAME_YUV_X86
  if (avx2_on)
    halves_avx2(planes_, row);
  else
#endif
    halves_plain(planes_, row);
  row.source = source_line;
}

void FrameToYuv::convert(const pc::FrameImage& frame, std::uint8_t* y_plane, std::uint8_t* cb_plane,
                         std::uint8_t* cr_plane, bool over_last) {
  const std::uint8_t* border = frame.border;
  const std::uint8_t border_y = luma(border[0], border[1], border[2]);
  const std::uint8_t border_cb = chroma_blue(4 * border[0], 4 * border[1], 4 * border[2]);
  const std::uint8_t border_cr = chroma_red(4 * border[0], 4 * border[1], 4 * border[2]);
  const int w = frame.width, h = frame.height;
  if (w <= 0 || h <= 0 || frame.rgb.size() < static_cast<std::size_t>(w) * h * 3) {
    std::memset(y_plane, border_y, kW * kCanvasHeight);
    std::memset(cb_plane, border_cb, kW * kCanvasHeight / 4);
    std::memset(cr_plane, border_cr, kW * kCanvasHeight / 4);
    last_ids_.clear();
    return;
  }
  if (w != width_ || h != height_) {
    std::vector<int> columns(kPictureWidth), left(kBlocks), right(kBlocks);
    for (int x = 0; x < kPictureWidth; ++x) columns[x] = canvas_source_index(x, w, kPictureWidth);
    for (int k = 0; k < kBlocks; ++k) {
      left[k] = columns[2 * k];
      right[k] = columns[2 * k + 1];
    }
    columns_.assign(std::move(columns));
    left_.assign(std::move(left));
    right_.assign(std::move(right));
    source_line_.resize(kPictureHeight);
    for (int y = 0; y < kPictureHeight; ++y) source_line_[y] = canvas_source_index(y, h, kPictureHeight);
    // 16 bytes of slack after each plane for the gathers' and the split's
    // whole-vector loads and stores.
    for (auto* plane : {&planes_.r, &planes_.g, &planes_.b, &planes_.y}) plane->assign(w + 16, 0);
    for (auto& plane : planes_.pair) plane.assign(kRowBlocks + 16, 0);
    width_ = w;
    height_ = h;
    last_ids_.clear();  // other lines, other places
  }
  rows_[0].source = rows_[1].source = -1;  // new pixels
  // A source line with the bytes of the one above it (a double-scanned
  // mode's second line) is that line: taken apart once. Lines named alike
  // are alike without a look at their bytes.
  const std::size_t lines = static_cast<std::size_t>(h);
  const bool named = frame.line_ids.size() == lines;
  const std::size_t line_bytes = static_cast<std::size_t>(w) * 3;
  same_as_.resize(lines);
  for (std::size_t s = 0; s < lines; ++s) {
    const std::uint8_t* line = frame.rgb.data() + s * line_bytes;
    const bool as_above = s > 0 && ((named && frame.line_ids[s] != 0 && frame.line_ids[s] == frame.line_ids[s - 1]) ||
                                    std::memcmp(line, line - line_bytes, line_bytes) == 0);
    same_as_[s] = as_above ? same_as_[s - 1] : static_cast<int>(s);
  }
  // The lines whose names the last conversion had: what they made is in the
  // planes already.
  kept_.assign(lines, 0);
  if (over_last && named && last_ids_.size() == lines)
    for (std::size_t s = 0; s < lines; ++s) kept_[s] = frame.line_ids[s] != 0 && frame.line_ids[s] == last_ids_[s];
  if (named)
    last_ids_ = frame.line_ids;
  else
    last_ids_.clear();

  // The border lines above and below the picture.
  std::memset(y_plane, border_y, kW * kBorderY);
  std::memset(y_plane + kW * (kBorderY + kPictureHeight), border_y, kW * kBorderY);
  std::memset(cb_plane, border_cb, kW / 2 * kBorderY / 2);
  std::memset(cr_plane, border_cr, kW / 2 * kBorderY / 2);
  const int below = kW / 2 * (kBorderY + kPictureHeight) / 2;
  std::memset(cb_plane + below, border_cb, kW / 2 * kBorderY / 2);
  std::memset(cr_plane + below, border_cr, kW / 2 * kBorderY / 2);

  // The picture lines in pairs, with the border's columns left and right.
  Row* first = &rows_[0];
  Row* second = &rows_[1];
  for (int pair = 0; pair < kPictureHeight / 2; ++pair) {
    const int top_line = source_line_[2 * pair], bottom_line = source_line_[2 * pair + 1];
    const int top = same_as_[top_line], bottom = same_as_[bottom_line];
    const bool top_kept = kept_[top_line], bottom_kept = kept_[bottom_line];
    if (!top_kept || !bottom_kept) {
      if (second->source == top) std::swap(first, second);
      take_apart(frame, top, *first);
      if (bottom != top) take_apart(frame, bottom, *second);
    }
    const Row* line[2] = {first, bottom == top ? first : second};
    const bool kept[2] = {top_kept, bottom_kept};
    for (int k = 0; k < 2; ++k) {
      const int picture_line = 2 * pair + k;
      std::uint8_t* y_line = y_plane + kW * (kBorderY + picture_line);
      std::memset(y_line, border_y, kBorderX);
      if (kept[k]) {
        // as the last conversion left it
      } else if (picture_line > 0 &&
                 same_as_[source_line_[picture_line - 1]] == same_as_[source_line_[picture_line]]) {
        std::memcpy(y_line + kBorderX, y_line - kW + kBorderX, kPictureWidth);
      } else {
        std::memcpy(y_line + kBorderX, line[k]->y, kPictureWidth);
      }
      std::memset(y_line + kBorderX + kPictureWidth, border_y, kBorderX);
    }
    const int block_line = kBorderY / 2 + pair;
    std::uint8_t* cb = cb_plane + kW / 2 * block_line;
    std::uint8_t* cr = cr_plane + kW / 2 * block_line;
    std::memset(cb, border_cb, kBorderX / 2);
    std::memset(cr, border_cr, kBorderX / 2);
    if (top_kept && bottom_kept) {
      // as the last conversion left it
    }
#ifdef FRAME_YUV_X86
    else if (avx2_on) {
      chroma_rows_avx2(*line[0], *line[1], cb + kBorderX / 2, cr + kBorderX / 2);
    }
#endif
    else {
      chroma_row_plain(line[0]->cb, line[1]->cb, cb + kBorderX / 2);
      chroma_row_plain(line[0]->cr, line[1]->cr, cr + kBorderX / 2);
    }
    std::memset(cb + (kBorderX + kPictureWidth) / 2, border_cb, kBorderX / 2);
    std::memset(cr + (kBorderX + kPictureWidth) / 2, border_cr, kBorderX / 2);
  }
}

}  // namespace host
