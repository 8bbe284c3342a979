#include "host/video_recorder.h"

#include "host/show_clock.h"

namespace host {

VideoRecorder::VideoRecorder(const std::filesystem::path& path) : writer_(path) {}

void VideoRecorder::emit_until(pc::Picos t) {
  std::uint64_t target = stream_items_before(t, kRate);
  while (writer_.frames_written() < target) {
    if (shown_converted_) {
      writer_.repeat_frame();
    } else {
      render_canvas(shown_, canvas_);  // before the first frame: an empty, black image
      writer_.write_frame(canvas_);
      shown_converted_ = true;
    }
  }
}

void VideoRecorder::on_frame(const pc::FrameImage& frame) {
  emit_until(frame.display_time);
  shown_ = frame;
  shown_converted_ = false;
}


}  // namespace host
