#include "host/outputs/video_recorder.h"

#include <cstring>

#include "host/outputs/show_clock.h"

namespace host {

VideoRecorder::VideoRecorder(Sink& sink) : writer_(sink) {}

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

namespace {

bool line_ids_given(const pc::FrameImage& f) {
  return f.height > 0 && f.line_ids.size() == static_cast<std::size_t>(f.height);
}

}  // namespace

bool same_picture(const pc::FrameImage& a, const pc::FrameImage& b) {
  if (a.width != b.width || a.height != b.height || std::memcmp(a.border, b.border, sizeof a.border) != 0)
    return false;
  if (a.picture_id != 0 && a.picture_id == b.picture_id) return true;
  if (!line_ids_given(a) || !line_ids_given(b) || a.rgb.size() != b.rgb.size() ||
      a.rgb.size() != static_cast<std::size_t>(a.width) * a.height * 3)
    return a.rgb == b.rgb;
  // Lines of the same id hold the same bytes; only the others are compared.
  const std::size_t line = static_cast<std::size_t>(a.width) * 3;
  for (std::size_t y = 0; y < a.line_ids.size(); ++y) {
    if (a.line_ids[y] != 0 && a.line_ids[y] == b.line_ids[y]) continue;
    if (std::memcmp(&a.rgb[y * line], &b.rgb[y * line], line) != 0) return false;
  }
  return true;
}

void copy_picture(const pc::FrameImage& from, pc::FrameImage& to) {
  const bool by_lines = from.width == to.width && from.height == to.height && line_ids_given(from) &&
                        line_ids_given(to) && from.rgb.size() == to.rgb.size() &&
                        from.rgb.size() == static_cast<std::size_t>(from.width) * from.height * 3;
  if (by_lines) {
    // A line of the same id holds the same bytes already.
    const std::size_t line = static_cast<std::size_t>(from.width) * 3;
    for (std::size_t y = 0; y < from.line_ids.size(); ++y) {
      if (from.line_ids[y] != 0 && from.line_ids[y] == to.line_ids[y]) continue;
      std::memcpy(&to.rgb[y * line], &from.rgb[y * line], line);
    }
  } else {
    to.rgb = from.rgb;
  }
  to.line_ids = from.line_ids;
  to.number = from.number;
  to.display_time = from.display_time;
  to.frame_period = from.frame_period;
  to.width = from.width;
  to.height = from.height;
  to.start_address = from.start_address;
  std::memcpy(to.border, from.border, sizeof to.border);
  to.picture_id = from.picture_id;
}

void VideoRecorder::on_frame(const pc::FrameImage& frame) {
  emit_until(frame.display_time);
  // A frame that shows what the screen shows already changes nothing: the
  // converted picture stays, to be repeated.
  if (same_picture(frame, shown_)) return;
  copy_picture(frame, shown_);
  shown_converted_ = false;
}

}  // namespace host
