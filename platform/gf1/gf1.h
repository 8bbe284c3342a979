#pragma once
#include <cstdint>

#include "platform/core/machine.h"
#include "platform/gf1/audio_sink.h"

namespace pc {

// The GF1 synthesiser at its base port: 32 voices, 1 MB of sample memory,
// mixed up to the clock before every register access. (Being filled in.)
class Gf1 : public IoDevice {
 public:
  explicit Gf1(Machine& machine, std::uint16_t base = 0x220);

  void set_audio_sink(AudioSink* sink) { sink_ = sink; }
  // Mixes the output up to the machine's clock and hands it to the sink.
  void catch_up();

  std::uint8_t in8(std::uint16_t port) override;
  void out8(std::uint16_t port, std::uint8_t value) override;

 private:
  Machine& machine_;
  std::uint16_t base_;
  AudioSink* sink_ = nullptr;
};

}  // namespace pc
