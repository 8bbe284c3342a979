#pragma once
#include <cstdint>
#include <optional>

#include "host/outputs/wav_writer.h"
#include "platform/core/time.h"

namespace host {

// The --audio file: the 44,100 Hz stream from show time 0, cut at the time
// limit when there is one, and on finish padded with silence up to the end
// of the run so that it lasts exactly as long as the show it belongs to.
class AudioRecorder {
 public:
  static constexpr std::uint32_t kRate = 44'100;

  AudioRecorder(Sink& sink, std::optional<pc::Picos> limit);
  // Interleaved stereo at kRate.
  void write(const std::int16_t* stereo, std::size_t frames);
  // The silence up to `end`, and the header saying what the file holds.
  void complete(pc::Picos end);
  std::uint64_t frames_written() const { return wav_.frames_written(); }

 private:
  WavWriter wav_;
  std::uint64_t max_frames_;
};

}  // namespace host
