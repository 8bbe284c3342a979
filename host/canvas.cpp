/*
 * Works out where the 4:3 canvas lies in a window and scales a displayed frame into that canvas
 * with its border. The layout functions only compute rectangles, while render_canvas writes pixels
 * into the caller's buffer.
 */
#include "host/canvas.h"

#include <algorithm>
#include <cstring>

namespace host {

Rect letterbox(int w, int h) {
  Rect r{0, 0, w, h};
  // Cross-multiplied to compare w/h with 4/3 in integers: 1000x600 gives 3000 > 2400, so the width
  // shrinks to 800 and x becomes 100.
  if (static_cast<long>(w) * 3 > static_cast<long>(h) * 4) {
    r.w = static_cast<int>(static_cast<long>(h) * 4 / 3);
  } else {
    r.h = static_cast<int>(static_cast<long>(w) * 3 / 4);
  }
  r.x = (w - r.w) / 2;
  r.y = (h - r.h) / 2;
  return r;
}

WindowLayout window_layout(int w, int h) {
  WindowLayout layout;
  // 1500x1000 gives min(2, 2) = 2, a 1280x960 canvas at (110, 20); a window smaller than 640x480
  // either way gives 0.
  const int whole = std::min(w / kCanvasWidth, h / kCanvasHeight);
  if (whole >= 1) {
    layout.canvas = Rect{(w - whole * kCanvasWidth) / 2, (h - whole * kCanvasHeight) / 2, whole * kCanvasWidth,
                         whole * kCanvasHeight};
  } else {
    layout.canvas = letterbox(w, h);
  }
  const Rect& c = layout.canvas;
  const int bx = static_cast<int>(static_cast<long>(kBorderX) * c.w / kCanvasWidth);
  const int by = static_cast<int>(static_cast<long>(kBorderY) * c.h / kCanvasHeight);
  layout.picture = Rect{c.x + bx, c.y + by, c.w - 2 * bx, c.h - 2 * by};
  return layout;
}

void render_canvas(const pc::FrameImage& frame, Canvas& canvas) {
  std::uint8_t* out = canvas.rgb.data();
  const std::uint8_t* border = frame.border;
  // Painted first, so the early return below still leaves a complete canvas.
  for (int i = 0; i < kCanvasWidth * kCanvasHeight; ++i) std::memcpy(out + 3 * i, border, 3);

  const int w = frame.width, h = frame.height;
  if (w <= 0 || h <= 0 || frame.rgb.size() < static_cast<std::size_t>(w) * h * 3) return;

  int source_x[kPictureWidth];
  // The same for each line, so computed once; for w = 320 the indices run from 0 to 319.
  for (int x = 0; x < kPictureWidth; ++x) source_x[x] = canvas_source_index(x, w, kPictureWidth);
  for (int y = 0; y < kPictureHeight; ++y) {
    const std::uint8_t* src = frame.rgb.data() + static_cast<std::size_t>(canvas_source_index(y, h, kPictureHeight)) * w * 3;
    std::uint8_t* dst = out + (static_cast<std::size_t>(y + kBorderY) * kCanvasWidth + kBorderX) * 3;
    for (int x = 0; x < kPictureWidth; ++x) std::memcpy(dst + 3 * x, src + 3 * source_x[x], 3);
  }
}

}  // namespace host
