#pragma once
#include <cstdint>
#include <vector>

#include "host/canvas.h"
#include "host/window/row_scaler.h"
#include "platform/vga/frame_image.h"

namespace host {

// A block of 32-bit pixels the window shows (the window's own surface):
// `pitch` bytes from one row to the next. A pixel is r << r_shift |
// g << g_shift | b << b_shift | fill (fill: the bits no colour uses, set).
struct PixelTarget {
  std::uint8_t* pixels = nullptr;
  int width = 0, height = 0, pitch = 0;
  int r_shift = 16, g_shift = 8, b_shift = 0;
  std::uint32_t fill = 0xFF000000u;
  bool operator==(const PixelTarget&) const = default;
};

// Draws frames into a PixelTarget as the window shows them: black around the
// canvas rectangle of window_layout, the border colour in its frame, the
// frame's pixels scaled onto the picture area as the canvas scales them
// (nearest neighbour from pixel centres). It remembers what the target holds,
// so that a frame draws only what differs from the one before: the rows of
// the lines whose names changed, the border when its colour changed.
class WindowPicture {
 public:
  // Draws `frame`; everything when `everything` or when the target is not
  // the one drawn last. Returns the rectangles that changed.
  const std::vector<Rect>& draw(const pc::FrameImage& frame, const PixelTarget& target, bool everything);
  // The target's pixels are no longer known: the next frame draws them all.
  void forget() { drawn_ = false; }
  // The canvas rectangle of the target as 3 bytes (r, g, b) a pixel; false
  // when nothing was drawn.
  bool read_canvas(std::vector<std::uint8_t>& rgb, int& width, int& height) const;

 private:
  void fill(int x, int y, int w, int h, std::uint32_t pixel);
  void prepare_picture(const pc::FrameImage& frame);
  void draw_row(const std::uint8_t* rgb, std::uint32_t* out);
  void changed(int x, int y, int w, int h);
  std::uint32_t pixel(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
    return static_cast<std::uint32_t>(r) << target_.r_shift | static_cast<std::uint32_t>(g) << target_.g_shift |
           static_cast<std::uint32_t>(b) << target_.b_shift | target_.fill;
  }
  std::uint32_t* row(int y) const {
    return reinterpret_cast<std::uint32_t*>(target_.pixels + static_cast<std::ptrdiff_t>(y) * target_.pitch);
  }

  PixelTarget target_;
  WindowLayout layout_{};
  bool drawn_ = false;                    // target_ holds a drawing
  bool has_picture_ = false;              // of a frame with a visible area
  std::uint8_t border_[3] = {0, 0, 0};    // in this border colour
  int source_width_ = 0, source_height_ = 0;
  std::vector<std::uint64_t> lines_;      // the names of the source lines drawn (0: unknown)
  std::vector<std::uint8_t> line_new_;    // this frame's source lines to draw
  RowScaler columns_;                     // each picture row from its source line
  std::vector<int> source_y_;             // each picture row's source line
  std::vector<std::uint32_t> line_;       // one source line, 4 bytes a pixel (r, g, b, 255)
  std::vector<Rect> changed_;
};

}  // namespace host
