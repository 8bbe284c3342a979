#pragma once
#include <cstdint>
#include <vector>

#include "host/canvas.h"
#include "platform/vga/frame_image.h"

namespace host {

// A displayed frame straight to the 4:2:0 planes of its 640x480 canvas:
// the same bytes as render_canvas() followed by rgb_to_yuv420(), without
// the canvas in between. Each luma value is computed once per canvas pixel
// from planar rows and each canvas line that repeats a source line is
// copied; the frame's border and picture meet on whole 2x2 chroma blocks
// (the border is 8 pixels wide and 6 lines high), so a block is either all
// border or all picture. The scratch rows and column maps are kept between
// frames of one size.
class FrameToYuv {
 public:
  void convert(const pc::FrameImage& frame, std::uint8_t* y_plane, std::uint8_t* cb_plane, std::uint8_t* cr_plane);

 private:
  struct Row {
    int source = -1;  // the source line the row holds, or -1
    std::uint16_t r[kPictureWidth], g[kPictureWidth], b[kPictureWidth];
  };
  void expand(const pc::FrameImage& frame, int source_line, Row& row);

  int width_ = -1, height_ = -1;
  std::vector<int> column_offset_;  // byte offset in a source line of each picture column
  std::vector<int> source_line_;    // the source line of each picture line
  std::vector<int> same_as_;        // per source line: the first line above of the same bytes
  Row rows_[2];
};

}  // namespace host
