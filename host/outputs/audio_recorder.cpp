/*
 * Passes stereo frames on to a WAV writer up to a fixed frame limit, then pads with silence and
 * finishes the file.
 */
#include "host/outputs/audio_recorder.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "host/outputs/show_clock.h"

namespace host {

AudioRecorder::AudioRecorder(Sink& sink, std::optional<pc::Picos> limit)
    : wav_(sink, kRate, 2),
      max_frames_(limit ? stream_items_before(*limit, kRate) : std::numeric_limits<std::uint64_t>::max()) {}

void AudioRecorder::write(const std::int16_t* stereo, std::size_t frames) {
  // The inner minimum keeps the unsigned subtraction from wrapping; at the limit the room is 0.
  std::uint64_t room = max_frames_ - std::min(max_frames_, wav_.frames_written());
  wav_.write(stereo, static_cast<std::size_t>(std::min<std::uint64_t>(frames, room)));
}

void AudioRecorder::complete(pc::Picos end) {
  std::uint64_t target = std::min(max_frames_, stream_items_before(end, kRate));
  // One second of stereo silence: a gap of 100,000 frames is written as 44,100, 44,100 and 11,800.
  const std::vector<std::int16_t> silence(2 * kRate, 0);
  while (wav_.frames_written() < target)
    wav_.write(silence.data(), static_cast<std::size_t>(std::min<std::uint64_t>(kRate, target - wav_.frames_written())));
  wav_.finish();
}

}  // namespace host
