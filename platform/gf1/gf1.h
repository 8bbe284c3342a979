#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/machine.h"
#include "platform/gf1/audio_sink.h"
#include "platform/gf1/output_grid.h"
#include "platform/gf1/registers.h"
#include "platform/gf1/sample_memory.h"
#include "platform/gf1/sample_upload.h"
#include "platform/gf1/voice.h"
#include "platform/gf1/voice_mixer.h"

namespace pc {

// The GF1 synthesiser at its base port: 32 voices, 1 MB of sample memory,
// global and voice registers behind a voice-select, register-select and data
// port. The card mixes its output up to the machine's clock before every
// access that could change what it plays or read what playing changes, so
// each write takes effect from the first sample at or after its own moment.
// Accesses that change nothing audible (the select ports, a register written
// with the value it holds, the DMA, timer and DRAM-address registers, sample
// memory while no voice plays) leave the mixing for later: the frames come out
// the same, in longer runs. Mixed frames go to the audio sink in chunks, with
// the rate.
//
// Ports (from the base): +0 mix control, +6 IRQ status, +102h voice select,
// +103h register select, +104h 16-bit data (a 16-bit OUT is one word write; a
// byte write sets the low byte), +105h 8-bit data and high byte, +107h sample
// memory at the address in 43h/44h.
class Gf1 : public IoDevice, public gf1::SampleUploadPort {
 public:
  static constexpr std::size_t kChunkFrames = 1024;  // frames handed to the sink at once

  // --- gf1.cpp: ports, clock and output ---
  explicit Gf1(Machine& machine, std::uint16_t base = 0x220);

  void set_audio_sink(AudioSink* sink) { sink_ = sink; }
  // Mixes the output up to the machine's clock and hands everything mixed so
  // far to the sink.
  void catch_up();
  // When set, every register and mix-control write is logged as one line
  // with its moment, e.g. "1234.567890 us gf1 voice 3 01h := 00C2h".
  void set_register_log(std::function<void(const std::string&)> log) { register_log_ = std::move(log); }

  std::uint8_t in8(std::uint16_t port) override;
  void out8(std::uint16_t port, std::uint8_t value) override;
  bool out16(std::uint16_t port, std::uint16_t value) override;
  // The byte-wise upload in one call while no voice plays (nothing reads
  // sample memory meanwhile) and no register log wants each write.
  bool upload_run(std::uint16_t base, std::uint32_t address, const std::uint8_t* bytes,
                  std::size_t count, std::uint8_t add) override;

  // State for tests and tools. Voice positions and the frame count are as of
  // the last mixing: call catch_up() first to see them at the machine's clock.
  std::uint32_t output_rate_hz() const { return grid_.rate_hz(); }
  int active_voices() const { return static_cast<int>(grid_.voices()); }
  std::uint64_t frames_mixed() const { return frames_before_grid_ + grid_frames_; }
  bool output_audible() const;
  const gf1::Voice& voice(int n) const { return voices_[static_cast<std::size_t>(n & 31)]; }
  const gf1::SampleMemory& sample_memory() const { return memory_; }

 private:
  // --- gf1.cpp ---
  void write_port(std::uint16_t offset, std::uint8_t value);  // all but the select ports
  void mix_to(Picos t);
  void sync() { mix_to(machine_.now()); }
  // Whether mixing could read sample memory: the chip runs and an active voice plays.
  void update_voices_idle();
  void flush();
  void start_grid(std::uint32_t voices);

  // --- gf1_registers.cpp: register decoding ---
  static constexpr bool is_wide(std::uint8_t reg);
  std::uint16_t peek_register(std::uint8_t reg) const;  // current value, no side effects
  std::uint8_t read_register8(std::uint8_t reg);         // byte read at +105h (may clear what it reports)
  void write_register(std::uint8_t reg, std::uint16_t value);
  void write_voice_register(gf1::Voice& v, std::uint8_t reg, std::uint16_t value);
  void write_global_register(std::uint8_t reg, std::uint8_t value);
  void write_reset(std::uint8_t value);
  void enter_reset();
  void start_ramp(gf1::Voice& v);
  std::uint8_t read_irq_source();
  std::uint8_t irq_status() const;
  std::uint32_t dram_address() const { return ((std::uint32_t{dram_high_} & 0x0F) << 16) | dram_low_; }
  gf1::Voice& selected_voice() { return voices_[voice_select_ & 31]; }
  const gf1::Voice& selected_voice() const { return voices_[voice_select_ & 31]; }
  void report_unknown(std::uint8_t reg, const char* what);
  void log_write(const char* what, int voice, std::uint8_t reg, std::uint16_t value, bool wide);

  Machine& machine_;
  std::uint16_t base_;
  AudioSink* sink_ = nullptr;

  // Registers.
  std::array<gf1::Voice, gf1::kVoiceCount> voices_{};
  gf1::SampleMemory memory_;
  std::uint8_t mix_control_ = gf1::mix::kLineInOff | gf1::mix::kLineOutOff;
  std::uint8_t voice_select_ = 0;
  std::uint8_t register_select_ = 0;
  std::uint8_t reset_ = 0;
  std::uint8_t active_voices_ = 0xC0 | (gf1::kMinActiveVoices - 1);
  std::uint8_t dma_control_ = 0;
  std::uint16_t dma_address_ = 0;
  std::uint16_t dram_low_ = 0;
  std::uint8_t dram_high_ = 0;
  std::uint8_t timer_control_ = 0;
  std::uint8_t timer1_count_ = 0;
  std::uint8_t timer2_count_ = 0;
  std::uint8_t sampling_frequency_ = 0;
  std::uint8_t sampling_control_ = 0;
  std::uint8_t joystick_trim_ = 0;
  bool dma_irq_pending_ = false;
  bool sampling_irq_pending_ = false;
  std::bitset<256> unknown_reported_;
  std::function<void(const std::string&)> register_log_;

  // Output.
  gf1::VoiceMixer mixer_;
  gf1::OutputGrid grid_;
  std::uint64_t grid_frames_ = 0;         // frames mixed on the current grid
  std::uint64_t frames_before_grid_ = 0;  // frames mixed on earlier grids
  Picos next_frame_time_ = 0;             // moment of the next frame to mix
  bool voices_idle_ = true;               // no active voice plays: sample memory is not read
  // Mixed, not yet handed to the sink: fewer than kChunkFrames before a block is added.
  std::array<std::int16_t, 2 * (kChunkFrames + gf1::VoiceMixer::kBlockFrames)> pending_{};
  std::size_t pending_frames_ = 0;
  std::array<std::int16_t, 2 * gf1::VoiceMixer::kBlockFrames> block_{};  // output nobody takes
};

// The 16-bit registers: frequency, the loop and position addresses and the
// volume of a voice (also in their read forms 81h-8Bh), the DMA and DRAM
// addresses.
constexpr bool Gf1::is_wide(std::uint8_t reg) {
  if ((reg & 0x7F) <= gf1::reg::kIrqSource) {
    switch (reg & 0x7F) {
      case gf1::reg::kFrequency:
      case gf1::reg::kLoopStartHigh:
      case gf1::reg::kLoopStartLow:
      case gf1::reg::kLoopEndHigh:
      case gf1::reg::kLoopEndLow:
      case gf1::reg::kVolume:
      case gf1::reg::kPositionHigh:
      case gf1::reg::kPositionLow:
        return true;
      default:
        return false;
    }
  }
  return reg == gf1::reg::kDmaAddress || reg == gf1::reg::kDramAddressLow;
}

}  // namespace pc
