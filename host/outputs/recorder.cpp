#include "host/outputs/recorder.h"

#include "host/canvas.h"
#include "host/outputs/png_writer.h"

namespace host {

Recorder::Recorder(OutputTable& table, const Options& options, bool window_canvas)
    : table_(table), window_canvas_(window_canvas), png_(table.find(OutputKind::png_stills)),
      canvas_(table.find(OutputKind::canvas_stills)) {
  for (Output& out : table.outputs()) {
    if (!out.sink) continue;
    flushed_.push_back(out.sink.get());
    switch (out.kind) {
      case OutputKind::trace: trace_ = std::make_unique<TraceWriter>(*out.sink); break;
      case OutputKind::video: video_ = std::make_unique<VideoRecorder>(*out.sink); break;
      case OutputKind::audio: audio_ = std::make_unique<AudioRecorder>(*out.sink, options.seconds); break;
      default: break;
    }
  }
}

bool Recorder::failed() {
  if (!stopped_) {
    first_failure_ = error();
    stopped_ = !first_failure_.empty();
  }
  return stopped_;
}

std::string Recorder::error() const {
  if (!still_error_.empty()) return still_error_;
  return table_.failure();
}

void Recorder::write_still(Output* folder, std::uint64_t number, int width, int height, const std::uint8_t* rgb) {
  if (!still_error_.empty()) return;  // the run is ending
  FileIdentity written;
  still_error_ = folder->stills->write(number, encode_png(width, height, rgb),
                                       [&](const FileIdentity& file) { return table_.refuse_still(file); }, written);
  if (still_error_.empty()) table_.note_still(written);
}

bool Recorder::wants_shown_canvas(std::uint64_t number) const {
  return canvas_ && window_canvas_ && canvas_->stills->takes(number);
}

void Recorder::on_shown_canvas(std::uint64_t number, const ShownCanvas& canvas) {
  if (wants_shown_canvas(number) && !canvas.rgb.empty())
    write_still(canvas_, number, canvas.width, canvas.height, canvas.rgb.data());
}

void Recorder::on_frame(const pc::FrameImage& frame) {
  if (trace_) trace_->frame(frame);
  if (video_) video_->on_frame(frame);
  // Every file holds what the run made up to this frame (the video's
  // frames go out as they come), so that when the disk fills up, each
  // keeps its share of the show up to there, not only the one that
  // happened to write last.
  for (Sink* sink : flushed_) sink->flush();
  if (png_ && png_->stills->takes(frame.number)) {
    if (frame.width > 0 && frame.height > 0 &&
        frame.rgb.size() >= static_cast<std::size_t>(frame.width) * frame.height * 3)
      write_still(png_, frame.number, frame.width, frame.height, frame.rgb.data());
    else
      write_still(png_, frame.number, 1, 1, frame.border);
  }
  if (canvas_ && !window_canvas_ && canvas_->stills->takes(frame.number)) {
    Canvas canvas;
    render_canvas(frame, canvas);
    write_still(canvas_, frame.number, kCanvasWidth, kCanvasHeight, canvas.rgb.data());
  }
}

void Recorder::on_trace(const std::string& line) {
  if (trace_ && !stopped_) trace_->line(line);
}

void Recorder::on_audio(const std::int16_t* stereo, std::size_t frames) {
  if (audio_ && !stopped_) audio_->write(stereo, frames);
}

std::vector<std::string> Recorder::finish(pc::Picos end) {
  if (video_) video_->complete(end);
  if (audio_) audio_->complete(end);
  const std::vector<std::string> given_up = table_.finish();
  // The failure that ended the run (or that the end met), once, and each
  // pipe given up on.
  if (first_failure_.empty()) first_failure_ = error();
  std::vector<std::string> lines;
  if (!first_failure_.empty()) lines.push_back(first_failure_);
  for (const std::string& line : given_up)
    if (line != first_failure_) lines.push_back(line);
  return lines;
}

}  // namespace host
