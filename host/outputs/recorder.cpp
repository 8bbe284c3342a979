#include "host/outputs/recorder.h"

#include <cinttypes>
#include <cstdio>
#include <system_error>
#include <utility>

#include "host/canvas.h"
#include "host/host_error.h"
#include "host/outputs/png_writer.h"

namespace host {

void prepare_still_folder(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir))
    throw HostError("cannot write stills to '" + dir.string() + "': " +
                    (ec ? ec.message() : std::string("not a folder")));
}

std::filesystem::path Recorder::still_path(const std::filesystem::path& dir, const char* prefix,
                                           std::uint64_t number) {
  char name[64];
  std::snprintf(name, sizeof name, "%s_%06" PRIu64 ".png", prefix, number);
  return dir / name;
}

Recorder::Recorder(const Options& options, bool window_canvas, DataFiles data_files)
    : options_(options), window_canvas_(window_canvas), data_files_(std::move(data_files)) {
  if (!options_.png_dir.empty()) prepare_still_folder(options_.png_dir);
  if (!options_.canvas_dir.empty()) prepare_still_folder(options_.canvas_dir);
  if (!options_.trace.empty()) trace_ = std::make_unique<TraceWriter>(options_.trace);
  if (!options_.video.empty()) video_ = std::make_unique<VideoRecorder>(options_.video);
  if (!options_.audio.empty()) audio_ = std::make_unique<AudioRecorder>(options_.audio, options_.seconds);
}

template <class F>
void Recorder::guarded(F&& f) {
  if (!error_.empty()) return;  // after the first failure the run is ending anyway
  try {
    f();
  } catch (const HostError& e) {
    error_ = e.what();
  }
}

void Recorder::write_still(const std::filesystem::path& path, int width, int height, const std::uint8_t* rgb) {
  if (std::string name = data_files_.read_as(path); !name.empty())
    throw HostError("will not write '" + path.string() + "': it is the data file \"" + name +
                    "\" that the program reads");
  write_png(path, width, height, rgb);
}

bool Recorder::wants_stills(std::uint64_t frame_number) const {
  return frame_number % options_.every == 0;
}

void Recorder::on_frame(const pc::FrameImage& frame) {
  guarded([&] {
    if (trace_) trace_->frame(frame);
    if (video_) video_->on_frame(frame);
    // Every file holds what the run made up to this frame (the video's
    // frames go out as they come), so that when the disk fills up, each
    // keeps its share of the show up to there, not only the one that
    // happened to write last.
    if (trace_) trace_->flush();
    if (audio_) audio_->flush();
    if (!wants_stills(frame.number)) return;
    if (!options_.png_dir.empty()) {
      if (frame.width > 0 && frame.height > 0 &&
          frame.rgb.size() >= static_cast<std::size_t>(frame.width) * frame.height * 3) {
        write_still(still_path(options_.png_dir, "frame", frame.number), frame.width, frame.height,
                    frame.rgb.data());
      } else {
        write_still(still_path(options_.png_dir, "frame", frame.number), 1, 1, frame.border);
      }
    }
    if (!options_.canvas_dir.empty() && !window_canvas_) {
      Canvas canvas;
      render_canvas(frame, canvas);
      write_still(still_path(options_.canvas_dir, "canvas", frame.number), kCanvasWidth, kCanvasHeight,
                  canvas.rgb.data());
    }
  });
}

void Recorder::on_trace(const std::string& line) {
  guarded([&] {
    if (trace_) trace_->line(line);
  });
}

void Recorder::on_audio(const std::int16_t* stereo, std::size_t frames) {
  guarded([&] {
    if (audio_) audio_->write(stereo, frames);
  });
}

void Recorder::finish(pc::Picos end) {
  // Close every file even when one of them fails; report the first failure.
  auto close = [&](auto&& f) {
    try {
      f();
    } catch (const HostError& e) {
      if (error_.empty()) error_ = e.what();
    }
  };
  // Every stream is complete and ended before any is waited for: the files
  // are complete at once, and a pipe's reader may wait for the end of
  // another stream before it takes the rest of this one.
  close([&] { if (video_) video_->complete(end); });
  close([&] { if (audio_) audio_->complete(end); });
  close([&] { if (trace_) trace_->end(); });
  close([&] { if (video_) video_->end(); });
  close([&] { if (audio_) audio_->end(); });
  close([&] { if (trace_) trace_->close(); });
  close([&] { if (video_) video_->close(); });
  close([&] { if (audio_) audio_->close(); });
  if (!error_.empty()) throw HostError(error_);
}

}  // namespace host
