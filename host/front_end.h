#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/time.h"
#include "platform/vga/frame_image.h"

namespace host {

// The canvas as a front end shows it, read back for a still.
struct ShownCanvas {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // empty when it could not be read back
};

// Where a run's picture and sound go while it runs: the window (paced to the
// wall clock, with sound) or nowhere but the files (headless, as fast as it
// goes). The files themselves are the Recorder's, the same for both.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Each displayed frame, after the recorder has seen it. With `shown`, the
  // canvas as shown goes there (see Recorder::wants_shown_canvas). May throw
  // pc::RunStopped (Escape, window closed).
  virtual void on_frame(const pc::FrameImage& frame, ShownCanvas* shown) = 0;
  // The sound at 44,100 Hz, interleaved stereo.
  virtual void on_audio(const std::int16_t* /*stereo*/, std::size_t /*frames*/) {}
  // A message is about to be written to standard error: make room for it.
  virtual void clear_status() {}
  // The run has ended at show time `end` after `frames` displayed frames.
  virtual void finish(pc::Picos /*end*/, std::uint64_t /*frames*/) {}
};

}  // namespace host
