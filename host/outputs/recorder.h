#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/outputs/audio_recorder.h"
#include "host/outputs/data_files.h"
#include "host/options.h"
#include "host/outputs/trace_writer.h"
#include "host/outputs/video_recorder.h"
#include "platform/vga/frame_image.h"

namespace host {

// The file outputs of a run, the same for both front ends: trace, video,
// audio and stills. Everything is opened (and the still folders created) in
// the constructor, so a bad path fails before the show starts. A write
// failure during the run is kept and reported by error() instead of being
// thrown from deep inside the emulation.
class Recorder {
 public:
  // With `window_canvas` the window writes the --canvas stills itself (read
  // back from the screen); otherwise the recorder renders them. No still
  // is written onto one of `data_files` (a still's name that leads there).
  Recorder(const Options& options, bool window_canvas, DataFiles data_files = {});

  void on_frame(const pc::FrameImage& frame);
  void on_trace(const std::string& line);
  void on_audio(const std::int16_t* stereo, std::size_t frames);  // 44,100 Hz
  // Completes every file for a show that ended at `end`. Throws the first
  // HostError of the run, after closing everything else.
  void finish(pc::Picos end);

  void set_window_canvas(bool window_canvas) { window_canvas_ = window_canvas; }
  const std::string& error() const { return error_; }
  bool wants_stills(std::uint64_t frame_number) const;

  // "frame_000042.png" style names of the stills.
  static std::filesystem::path still_path(const std::filesystem::path& dir, const char* prefix,
                                          std::uint64_t number);

 private:
  template <class F>
  void guarded(F&& f);
  void write_still(const std::filesystem::path& path, int width, int height, const std::uint8_t* rgb);

  Options options_;
  bool window_canvas_;
  DataFiles data_files_;
  std::unique_ptr<TraceWriter> trace_;
  std::unique_ptr<VideoRecorder> video_;
  std::unique_ptr<AudioRecorder> audio_;
  std::string error_;
};

// Creates a still folder (and its parents) when it is missing; HostError when
// that fails or the path is not a folder.
void prepare_still_folder(const std::filesystem::path& dir);

}  // namespace host
