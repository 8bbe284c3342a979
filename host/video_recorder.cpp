#include "host/video_recorder.h"

#include <cstring>

#include "host/show_clock.h"

namespace host {

VideoRecorder::VideoRecorder(const std::filesystem::path& path) : writer_(path) {}

void VideoRecorder::emit_until(pc::Picos t) {
  std::uint64_t target = stream_items_before(t, kRate);
  while (writer_.frames_written() < target) {
    if (shown_converted_) {
      writer_.repeat_frame();
    } else {
      writer_.write_frame(shown_);  // before the first frame: an empty, black image
      shown_converted_ = true;
    }
  }
}

bool same_picture(const pc::FrameImage& a, const pc::FrameImage& b) {
  return a.width == b.width && a.height == b.height && std::memcmp(a.border, b.border, sizeof a.border) == 0 &&
         a.rgb == b.rgb;
}

void VideoRecorder::on_frame(const pc::FrameImage& frame) {
  emit_until(frame.display_time);
  // A frame that shows what the screen shows already changes nothing: the
  // converted picture stays, to be repeated.
  if (same_picture(frame, shown_)) return;
  shown_ = frame;
  shown_converted_ = false;
}


}  // namespace host
