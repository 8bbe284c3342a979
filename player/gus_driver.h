// Direct driver of the GF1 synthesiser through its I/O ports: the register
// protocol, the reset and stop sequences, voice addresses, and the byte-wise
// upload into sample memory. Every access costs the emulated time of a port
// access; a card that can take runs of the upload at once gets them that way,
// with the same result and the same time.
#pragma once
#include <cstdint>

#include "platform/core/machine.h"

namespace player {

// GF1 register numbers the player uses.
namespace gus_reg {
inline constexpr std::uint8_t kVoiceControl = 0x00;
inline constexpr std::uint8_t kFrequency = 0x01;
inline constexpr std::uint8_t kLoopStartHigh = 0x02;
inline constexpr std::uint8_t kLoopStartLow = 0x03;
inline constexpr std::uint8_t kEndHigh = 0x04;
inline constexpr std::uint8_t kEndLow = 0x05;
inline constexpr std::uint8_t kRampRate = 0x06;
inline constexpr std::uint8_t kVolume = 0x09;
inline constexpr std::uint8_t kPositionHigh = 0x0A;
inline constexpr std::uint8_t kPositionLow = 0x0B;
inline constexpr std::uint8_t kRampControl = 0x0D;
inline constexpr std::uint8_t kActiveVoices = 0x0E;
inline constexpr std::uint8_t kDmaControl = 0x41;
inline constexpr std::uint8_t kDramAddressLow = 0x43;
inline constexpr std::uint8_t kDramAddressHigh = 0x44;
inline constexpr std::uint8_t kTimerControl = 0x45;
inline constexpr std::uint8_t kSamplingControl = 0x49;
inline constexpr std::uint8_t kReset = 0x4C;
inline constexpr std::uint8_t kIrqSource = 0x8F;
}  // namespace gus_reg

// Size of the card's sample memory (the player never asks the card; the loader
// keeps every upload inside it).
inline constexpr std::uint32_t kSampleMemoryBytes = 1u << 20;
// Voices the player configures and later stops.
inline constexpr int kConfiguredVoices = 14;
// Port read seven times as a delay between the two writes of a doubled write.
inline constexpr std::uint16_t kDelayPort = 0x300;
inline constexpr int kDelayReads = 7;

class GusDriver {
 public:
  explicit GusDriver(pc::Machine& machine) : machine_(machine) {}

  // Moves the seven port words by base - 220h (a second call moves them again).
  void relocate(std::uint16_t base_port);

  void reset();
  // Voices 13 down to 0: voice control := 3 and ramp control := 3.
  void stop_voices();
  void set_mix(std::uint8_t value);

  void select_voice(int voice);
  void write8(std::uint8_t reg, std::uint8_t value);
  void write16(std::uint8_t reg, std::uint16_t value);
  // The word twice, seven delay reads between (the register is selected once).
  void write16_twice(std::uint8_t reg, std::uint16_t value);
  std::uint8_t read8(std::uint8_t reg);
  // Seven reads of the delay port; where they change nothing in the device
  // (or no device answers) only their time is spent.
  void delay();

  // Stops the selected voice and sets its current position, end and loop start.
  void set_voice_addresses(std::uint32_t start, std::uint16_t offset, std::uint16_t last, std::uint16_t loop);
  // Moves the playing voice's current position (single writes, no delay).
  void move_position(std::uint32_t start, std::uint16_t offset);
  void upload_byte(std::uint32_t address, std::uint8_t unsigned_sample);
  // upload_byte for each of `count` samples to consecutive addresses from
  // `address`: in runs where the card takes them (see gf1::SampleUploadPort),
  // each run cut short of the next device event so that events and
  // interrupts come between the same two port writes as byte by byte.
  void upload(std::uint32_t address, const std::uint8_t* unsigned_samples, std::uint32_t count);

  std::uint16_t mix_port() const { return mix_port_; }

 private:
  pc::Machine& machine_;
  std::uint16_t mix_port_ = 0x220;
  std::uint16_t irq_status_port_ = 0x226;
  std::uint16_t voice_select_port_ = 0x322;
  std::uint16_t register_select_port_ = 0x323;
  std::uint16_t data16_port_ = 0x324;
  std::uint16_t data8_port_ = 0x325;
  std::uint16_t dram_port_ = 0x327;
};

}  // namespace player
