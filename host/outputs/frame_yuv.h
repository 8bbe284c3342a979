#pragma once
#include <cstdint>
#include <vector>

#include "host/canvas.h"
#include "platform/vga/frame_image.h"

namespace host {

// Copies bytes by a fixed map: out[i] = in[index[i]]. The map is cut into
// runs of up to 16 outputs whose inputs lie within the 16 bytes from the
// run's first one, so that each run is one byte shuffle of one 16-byte load
// where the processor has the instruction (few runs for a map that grows
// slowly, as scaling up gives). The input must have 16 readable bytes
// after its last used one, the output room for 15 bytes after its last.
class ByteGather {
 public:
  void assign(std::vector<int> index);
  void apply(const std::uint8_t* in, std::uint8_t* out) const;
  void apply_plain(const std::uint8_t* in, std::uint8_t* out) const;
  void apply_shuffled(const std::uint8_t* in, std::uint8_t* out) const;  // needs SSSE3
  std::size_t size() const { return index_.size(); }

 private:
  struct Run {
    int out, in;
    alignas(16) std::uint8_t shuffle[16];
  };
  std::vector<int> index_;
  std::vector<Run> runs_;
};

// A displayed frame straight to the 4:2:0 planes of its 640x480 canvas:
// the same bytes as render_canvas() followed by rgb_to_yuv420(), without
// the canvas in between. Each source line that the canvas shows is taken
// apart once: the luma of its own pixels, spread over the picture's columns,
// and the chroma equations' weighted sums of the two columns of each 2x2
// block (the equations are linear), which two lines' sums then finish. The
// frame's border and picture meet on whole 2x2 blocks (the border is 8
// pixels wide and 6 lines high), so a block is either all border or all
// picture. A source line with the bytes of the line above (a double-scanned
// mode's) is the same line, and a canvas line that shows the source line of
// the one above is a copy of it. The maps and scratch rows are kept between
// frames of one size.
//
// With `over_last`, the planes hold what this converter's last conversion
// wrote, and only what the lines named differently since then change is
// written again (a frame without line names is written whole).
class FrameToYuv {
 public:
  void convert(const pc::FrameImage& frame, std::uint8_t* y_plane, std::uint8_t* cb_plane, std::uint8_t* cr_plane,
               bool over_last = false);

  // Where the processor has AVX2 the line loops run in its vector
  // instructions; use_avx2(false) keeps to the plain ones, for comparing the
  // two (the same bytes). Returns whether AVX2 is used now.
  static bool avx2_supported();
  static bool use_avx2(bool on);

  // The blocks across the picture, rounded up to whole vector steps.
  static constexpr int kRowBlocks = 320;

  // One source line taken apart (see above).
  struct Row {
    int source = -1;                              // the source line the row holds, or -1
    alignas(32) std::uint8_t y[kPictureWidth + 16];  // luma of each picture column (16 bytes of slack)
    alignas(32) std::int16_t cb[kRowBlocks];     // per block: -19 r - 37 g + 56 b over its two columns
    alignas(32) std::int16_t cr[kRowBlocks];     // per block: 56 r - 47 g - 9 b over its two columns
  };
  // The source line's pixels, planar, with room for the gathers' loads.
  struct Planes {
    std::vector<std::uint8_t> r, g, b, y;
    std::vector<std::uint8_t> pair[6];  // the blocks' left and right columns' r, g, b
  };

 private:
  void take_apart(const pc::FrameImage& frame, int source_line, Row& row);

  int width_ = -1, height_ = -1;
  ByteGather columns_;              // picture column -> source column
  ByteGather left_, right_;         // block -> source column of its left and right picture column
  std::vector<int> source_line_;    // the source line of each picture line
  std::vector<int> same_as_;        // per source line: the first line above of the same bytes
  std::vector<std::uint64_t> last_ids_;  // the line names of the last conversion (empty: none)
  std::vector<char> kept_;          // per source line: its name is the one of the last conversion
  Planes planes_;
  Row rows_[2];
};

}  // namespace host
