#pragma once
#include <cstdint>
#include <optional>

#include "host/canvas.h"
#include "host/outputs/y4m_writer.h"
#include "platform/vga/frame_image.h"

namespace host {

// Turns the displayed frames, which come at the mode's own refresh rate, into
// a constant 60 frames per second: output frame k (at show time k/60 s)
// shows the last frame whose display time is at or before that moment, or
// black before the first one.
class VideoRecorder {
 public:
  static constexpr std::uint64_t kRate = 60;

  explicit VideoRecorder(Sink& sink);
  void on_frame(const pc::FrameImage& frame);
  // Writes every output frame before `end`.
  void complete(pc::Picos end) { emit_until(end); }
  std::uint64_t frames_written() const { return writer_.frames_written(); }

 private:
  void emit_until(pc::Picos t);  // every output frame before t

  Y4mWriter writer_;
  pc::FrameImage shown_;          // what the screen shows now
  bool shown_converted_ = false;  // writer_ holds shown_ already
};

// Whether two frames show the same canvas: the same size, border and pixels
// (their numbers and times aside). Pictures or lines that the frames name
// alike are the same without looking at their bytes.
bool same_picture(const pc::FrameImage& a, const pc::FrameImage& b);

// Makes `to` a copy of `from`, copying only the lines whose bytes `to` does
// not hold already by their names.
void copy_picture(const pc::FrameImage& from, pc::FrameImage& to);

}  // namespace host
