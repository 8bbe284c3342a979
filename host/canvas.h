#pragma once
#include <cstdint>
#include <vector>

#include "platform/vga/frame_image.h"

namespace host {

// The fixed 640x480 4:3 picture that the video file and the window show: the
// display as a monitor shows it. Whatever the mode's pixel and line counts,
// its visible area is stretched over the inner 624x468 rectangle (also 4:3),
// and a thin frame of 8 pixels left and right and 6 lines top and bottom
// shows the border (overscan) colour, as the margins of a CRT do. Scaling is
// nearest-neighbour from pixel centres, so it is exact and deterministic.
inline constexpr int kCanvasWidth = 640;
inline constexpr int kCanvasHeight = 480;
inline constexpr int kBorderX = 8;
inline constexpr int kBorderY = 6;
inline constexpr int kPictureWidth = kCanvasWidth - 2 * kBorderX;    // 624
inline constexpr int kPictureHeight = kCanvasHeight - 2 * kBorderY;  // 468

// The source column (or line) that canvas picture column `x` (0 .. picture-1)
// shows, for a frame `source` pixels wide (or high).
constexpr int canvas_source_index(int x, int source, int picture) {
  return static_cast<int>((static_cast<std::int64_t>(2 * x + 1) * source) / (2 * picture));
}

// A 640x480 RGB picture (rows top to bottom, 3 bytes a pixel).
struct Canvas {
  std::vector<std::uint8_t> rgb = std::vector<std::uint8_t>(kCanvasWidth * kCanvasHeight * 3, 0);
};

// Where the canvas goes in a window of w x h pixels: the largest 4:3
// rectangle that fits, centred (the rest stays black).
struct Rect {
  int x, y, w, h;
  bool operator==(const Rect&) const = default;
};
Rect letterbox(int window_width, int window_height);

// Where the window draws a frame in an output of w x h pixels: the canvas
// rectangle (black around it) at the largest whole multiple of 640x480 that
// fits, so that the scaling takes equal steps, or letterboxed when not even
// one fits; and inside it the picture area, the canvas's inner 624x468 at
// the same scale, onto which the frame's own pixels are scaled.
struct WindowLayout {
  Rect canvas, picture;
};
WindowLayout window_layout(int window_width, int window_height);

// Draws `frame` onto `canvas` (every pixel is written). A frame with no
// visible area shows only its border colour.
void render_canvas(const pc::FrameImage& frame, Canvas& canvas);

}  // namespace host
