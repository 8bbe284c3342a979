#include "host/frame_yuv.h"

#include <cstring>
#include <utility>

#include "host/y4m_writer.h"

namespace host {
namespace {

constexpr int kW = kCanvasWidth;

// The rows never overlap the output: said with __restrict, the compiler
// vectorises these loops without checks at run time.
using Plane = const std::uint16_t* __restrict;

// Luma of planar pixels (the picture part of one canvas line).
void luma_row(Plane r, Plane g, Plane b, std::uint8_t* __restrict out) {
  for (int x = 0; x < kPictureWidth; ++x)
    out[x] = static_cast<std::uint8_t>((66 * r[x] + 129 * g[x] + 25 * b[x] + 128 + (16 << 8)) >> 8);
}

// Chroma of the picture's 2x2 blocks on two expanded lines. The equations
// are linear, so each column's two pixels are weighted first (contiguous
// work) and the columns are paired after: the same integers.
void chroma_row(Plane r0, Plane g0, Plane b0, Plane r1, Plane g1, Plane b1, std::uint8_t* __restrict cb,
                std::uint8_t* __restrict cr) {
  std::int32_t blue[kPictureWidth], red[kPictureWidth];
  for (int x = 0; x < kPictureWidth; ++x) {
    // Sums of two bytes fit 16 bits: 16-bit lanes, widened by the multiply.
    const auto r = static_cast<std::int16_t>(r0[x] + r1[x]);
    const auto g = static_cast<std::int16_t>(g0[x] + g1[x]);
    const auto b = static_cast<std::int16_t>(b0[x] + b1[x]);
    blue[x] = -38 * r - 74 * g + 112 * b;
    red[x] = 112 * r - 94 * g - 18 * b;
  }
  for (int x = 0; x < kPictureWidth / 2; ++x) {
    cb[x] = static_cast<std::uint8_t>(128 + ((blue[2 * x] + blue[2 * x + 1] + 512) >> 10));
    cr[x] = static_cast<std::uint8_t>(128 + ((red[2 * x] + red[2 * x + 1] + 512) >> 10));
  }
}

}  // namespace

void FrameToYuv::expand(const pc::FrameImage& frame, int source_line, Row& row) {
  if (row.source == source_line) return;
  const std::uint8_t* src = frame.rgb.data() + static_cast<std::size_t>(source_line) * frame.width * 3;
  for (int x = 0; x < kPictureWidth; ++x) {
    const std::uint8_t* p = src + column_offset_[x];
    row.r[x] = p[0];
    row.g[x] = p[1];
    row.b[x] = p[2];
  }
  row.source = source_line;
}

void FrameToYuv::convert(const pc::FrameImage& frame, std::uint8_t* y_plane, std::uint8_t* cb_plane,
                         std::uint8_t* cr_plane) {
  const std::uint8_t* border = frame.border;
  const std::uint8_t border_y = luma(border[0], border[1], border[2]);
  const std::uint8_t border_cb = chroma_blue(4 * border[0], 4 * border[1], 4 * border[2]);
  const std::uint8_t border_cr = chroma_red(4 * border[0], 4 * border[1], 4 * border[2]);
  const int w = frame.width, h = frame.height;
  if (w <= 0 || h <= 0 || frame.rgb.size() < static_cast<std::size_t>(w) * h * 3) {
    std::memset(y_plane, border_y, kW * kCanvasHeight);
    std::memset(cb_plane, border_cb, kW * kCanvasHeight / 4);
    std::memset(cr_plane, border_cr, kW * kCanvasHeight / 4);
    return;
  }
  if (w != width_ || h != height_) {
    column_offset_.resize(kPictureWidth);
    source_line_.resize(kPictureHeight);
    for (int x = 0; x < kPictureWidth; ++x) column_offset_[x] = 3 * canvas_source_index(x, w, kPictureWidth);
    for (int y = 0; y < kPictureHeight; ++y) source_line_[y] = canvas_source_index(y, h, kPictureHeight);
    width_ = w;
    height_ = h;
  }
  rows_[0].source = rows_[1].source = -1;  // new pixels
  // A source line with the bytes of the one above it (a double-scanned
  // mode's second line) is that line: expanded and converted once.
  same_as_.resize(static_cast<std::size_t>(h));
  const std::size_t line_bytes = static_cast<std::size_t>(w) * 3;
  for (int s = 0; s < h; ++s) {
    const std::uint8_t* line = frame.rgb.data() + s * line_bytes;
    same_as_[s] = s > 0 && std::memcmp(line, line - line_bytes, line_bytes) == 0 ? same_as_[s - 1] : s;
  }

  // The border lines above and below the picture.
  std::memset(y_plane, border_y, kW * kBorderY);
  std::memset(y_plane + kW * (kBorderY + kPictureHeight), border_y, kW * kBorderY);
  std::memset(cb_plane, border_cb, kW / 2 * kBorderY / 2);
  std::memset(cr_plane, border_cr, kW / 2 * kBorderY / 2);
  const int below = kW / 2 * (kBorderY + kPictureHeight) / 2;
  std::memset(cb_plane + below, border_cb, kW / 2 * kBorderY / 2);
  std::memset(cr_plane + below, border_cr, kW / 2 * kBorderY / 2);

  // The picture lines in pairs, with the border's columns left and right.
  // A source line that two canvas lines show is expanded once.
  Row* first = &rows_[0];
  Row* second = &rows_[1];
  for (int pair = 0; pair < kPictureHeight / 2; ++pair) {
    const int top = same_as_[source_line_[2 * pair]], bottom = same_as_[source_line_[2 * pair + 1]];
    if (second->source == top) std::swap(first, second);
    expand(frame, top, *first);
    if (bottom != top) expand(frame, bottom, *second);
    const Row* line[2] = {first, bottom == top ? first : second};
    for (int k = 0; k < 2; ++k) {
      const int picture_line = 2 * pair + k;
      std::uint8_t* y_line = y_plane + kW * (kBorderY + picture_line);
      std::memset(y_line, border_y, kBorderX);
      if (picture_line > 0 && same_as_[source_line_[picture_line - 1]] == same_as_[source_line_[picture_line]]) {
        std::memcpy(y_line + kBorderX, y_line - kW + kBorderX, kPictureWidth);
      } else {
        luma_row(line[k]->r, line[k]->g, line[k]->b, y_line + kBorderX);
      }
      std::memset(y_line + kBorderX + kPictureWidth, border_y, kBorderX);
    }
    const int block_line = kBorderY / 2 + pair;
    std::uint8_t* cb = cb_plane + kW / 2 * block_line;
    std::uint8_t* cr = cr_plane + kW / 2 * block_line;
    std::memset(cb, border_cb, kBorderX / 2);
    std::memset(cr, border_cr, kBorderX / 2);
    chroma_row(line[0]->r, line[0]->g, line[0]->b, line[1]->r, line[1]->g, line[1]->b, cb + kBorderX / 2,
               cr + kBorderX / 2);
    std::memset(cb + (kBorderX + kPictureWidth) / 2, border_cb, kBorderX / 2);
    std::memset(cr + (kBorderX + kPictureWidth) / 2, border_cr, kBorderX / 2);
  }
}

}  // namespace host
