#pragma once
#include <cstdint>
#include <vector>

#include "host/canvas.h"
#include "host/outputs/frame_yuv.h"
#include "host/outputs/sink.h"

namespace host {

// A YUV4MPEG2 stream of 640x480 canvases at 60 frames per second,
// progressive, square pixels, 4:2:0 with JPEG chroma siting (each chroma
// sample the mean of a 2x2 block), BT.601 limited range. Every frame is
// complete when written, so a stream cut short is still a valid file, and
// after a failed write (a full disk) the file keeps the whole frames only.
class Y4mWriter {
 public:
  explicit Y4mWriter(Sink& sink);
  void write_frame(const Canvas& canvas);
  // The canvas of a displayed frame, converted without drawing the canvas
  // (the same bytes).
  void write_frame(const pc::FrameImage& frame);
  // Writes the last converted frame again (no conversion).
  void repeat_frame();
  std::uint64_t frames_written() const { return frames_; }

 private:
  Sink& sink_;
  std::vector<std::uint8_t> frame_;  // "FRAME", then the Y, Cb and Cr planes
  FrameToYuv frame_to_yuv_;
  bool holds_conversion_ = false;  // frame_ holds frame_to_yuv_'s last conversion
  std::uint64_t frames_ = 0;
};

// RGB to BT.601 limited-range Y'CbCr in integers (the chroma functions take
// the sums of four pixels' components).
// A 640x480 RGB canvas to the planes of a 4:2:0 frame, by those equations.
void rgb_to_yuv420(const std::uint8_t* rgb, std::uint8_t* y_plane, std::uint8_t* cb_plane, std::uint8_t* cr_plane);
std::uint8_t luma(int r, int g, int b);
std::uint8_t chroma_blue(int r4, int g4, int b4);
std::uint8_t chroma_red(int r4, int g4, int b4);

}  // namespace host
