#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/front_end.h"
#include "host/options.h"
#include "host/outputs/audio_recorder.h"
#include "host/outputs/output_table.h"
#include "host/outputs/trace_writer.h"
#include "host/outputs/video_recorder.h"
#include "platform/vga/frame_image.h"

namespace host {

// The outputs of a run, the same for both front ends: trace, video, audio
// and stills, written over the opened outputs of the table. A failure
// during the run is kept and reported by failed() instead of being thrown
// from deep inside the emulation. The recorder decides once which frames get
// stills, and names, checks and writes every still: the --canvas stills of
// a window are its canvas as shown, handed over by the window.
class Recorder {
 public:
  // `table` has been opened and started; it outlives the recorder. With
  // `window_canvas` the --canvas stills come from the front end.
  Recorder(OutputTable& table, const Options& options, bool window_canvas);

  void on_frame(const pc::FrameImage& frame);
  void on_trace(const std::string& line);
  void on_audio(const std::int16_t* stereo, std::size_t frames);  // 44,100 Hz
  // Whether the front end is to hand over the canvas it shows for frame
  // `number`, for a still (see on_shown_canvas).
  bool wants_shown_canvas(std::uint64_t number) const;
  void on_shown_canvas(std::uint64_t number, const ShownCanvas& canvas);
  // Completes every output for a show that ended at `end`. Returns the
  // lines to report: the failure that ended the run, and each pipe given up on.
  std::vector<std::string> finish(pc::Picos end);

  void set_window_canvas(bool window_canvas) { window_canvas_ = window_canvas; }
  // Whether an output has failed, asked once a frame: from then on nothing
  // more is written, and failure() says what failed.
  bool failed();
  const std::string& failure() const { return first_failure_; }

 private:
  // The first failure of a still or a stream, or "".
  std::string error() const;
  void write_still(Output* folder, std::uint64_t number, int width, int height, const std::uint8_t* rgb);

  OutputTable& table_;
  bool window_canvas_;
  Output* png_;
  Output* canvas_;
  std::vector<Sink*> flushed_;  // the streams flushed at each frame
  std::unique_ptr<TraceWriter> trace_;
  std::unique_ptr<VideoRecorder> video_;
  std::unique_ptr<AudioRecorder> audio_;
  std::string still_error_;
  bool stopped_ = false;  // a failure was seen: nothing more is written
  std::string first_failure_;  // the failure that ended the run
};

}  // namespace host
