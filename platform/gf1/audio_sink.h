#pragma once
#include <cstddef>
#include <cstdint>

namespace pc {

// The front end's end of the sound card: interleaved 16-bit stereo frames at
// the card's current output rate, in order, with no gaps from power-on.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual void on_samples(const std::int16_t* stereo, std::size_t frames, std::uint32_t rate_hz) = 0;
};

}  // namespace pc
