#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/time.h"

namespace pc {

// One displayed frame as the monitor shows it: the visible area in RGB, and the
// border (overscan) colour around it.
struct FrameImage {
  std::uint64_t number = 0;      // 1 for the first frame after power-on
  Picos display_time = 0;        // when the beam started the frame's first line
  Picos frame_period = 0;        // length of this frame (refresh rate = 1 / period)
  int width = 0;                 // visible pixels per line
  int height = 0;                // visible scan lines
  std::uint32_t start_address = 0;  // start address latched for this frame
  std::vector<std::uint8_t> rgb;    // width * height * 3 bytes, rows top to bottom
  std::uint8_t border[3] = {0, 0, 0};
  // Names for what the pixels hold, so that a sink can tell what it saw
  // already without looking at them: two frames with the same nonzero
  // picture_id have the same width, height and rgb; two lines (of any frames)
  // with the same nonzero id in line_ids have the same bytes. 0, or line_ids
  // not `height` long, says nothing.
  std::uint64_t picture_id = 0;
  std::vector<std::uint64_t> line_ids;

  double refresh_hz() const { return frame_period ? 1e12 / static_cast<double>(frame_period) : 0.0; }
};

// The front end's end of the scan-out.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual void on_frame(const FrameImage& frame) = 0;
  // Asked as each frame begins: false when nothing will look at its pixels
  // (its number, times and size still come), so the card need not draw them.
  virtual bool wants_pixels() const { return true; }
};

}  // namespace pc
