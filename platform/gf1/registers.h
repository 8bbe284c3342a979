#pragma once
#include <cstdint>

// Port offsets, register numbers and bit fields of the GF1 synthesiser.
namespace pc::gf1 {

// Ports, as offsets from the card's base (220h).
namespace port {
inline constexpr std::uint16_t kMixControl = 0x000;
inline constexpr std::uint16_t kIrqStatus = 0x006;
inline constexpr std::uint16_t kVoiceSelect = 0x102;
inline constexpr std::uint16_t kRegisterSelect = 0x103;
inline constexpr std::uint16_t kData16 = 0x104;  // low byte / whole word
inline constexpr std::uint16_t kData8 = 0x105;   // 8-bit registers, high byte of 16-bit ones
inline constexpr std::uint16_t kDram = 0x107;
}  // namespace port

// Register numbers written to the register-select port. Voice registers act on
// the selected voice; a read uses the number with bit 7 set.
namespace reg {
inline constexpr std::uint8_t kVoiceControl = 0x00;
inline constexpr std::uint8_t kFrequency = 0x01;
inline constexpr std::uint8_t kLoopStartHigh = 0x02;
inline constexpr std::uint8_t kLoopStartLow = 0x03;
inline constexpr std::uint8_t kLoopEndHigh = 0x04;
inline constexpr std::uint8_t kLoopEndLow = 0x05;
inline constexpr std::uint8_t kRampRate = 0x06;
inline constexpr std::uint8_t kRampStart = 0x07;
inline constexpr std::uint8_t kRampEnd = 0x08;
inline constexpr std::uint8_t kVolume = 0x09;
inline constexpr std::uint8_t kPositionHigh = 0x0A;
inline constexpr std::uint8_t kPositionLow = 0x0B;
inline constexpr std::uint8_t kPan = 0x0C;
inline constexpr std::uint8_t kRampControl = 0x0D;
inline constexpr std::uint8_t kActiveVoices = 0x0E;
inline constexpr std::uint8_t kIrqSource = 0x0F;  // read as 8Fh

inline constexpr std::uint8_t kReadFlag = 0x80;

inline constexpr std::uint8_t kDmaControl = 0x41;
inline constexpr std::uint8_t kDmaAddress = 0x42;
inline constexpr std::uint8_t kDramAddressLow = 0x43;
inline constexpr std::uint8_t kDramAddressHigh = 0x44;
inline constexpr std::uint8_t kTimerControl = 0x45;
inline constexpr std::uint8_t kTimer1Count = 0x46;
inline constexpr std::uint8_t kTimer2Count = 0x47;
inline constexpr std::uint8_t kSamplingFrequency = 0x48;
inline constexpr std::uint8_t kSamplingControl = 0x49;
inline constexpr std::uint8_t kJoystickTrim = 0x4B;
inline constexpr std::uint8_t kReset = 0x4C;
}  // namespace reg

// Voice control (00h) and, with the same layout, volume ramp control (0Dh).
namespace control {
inline constexpr std::uint8_t kStopped = 0x01;  // set by the chip at the end of a one-shot
inline constexpr std::uint8_t kStop = 0x02;
inline constexpr std::uint8_t kSixteenBit = 0x04;  // voice control only (ramp: roll-over)
inline constexpr std::uint8_t kLoop = 0x08;
inline constexpr std::uint8_t kBidirectional = 0x10;
inline constexpr std::uint8_t kIrqEnable = 0x20;
inline constexpr std::uint8_t kDecreasing = 0x40;
inline constexpr std::uint8_t kIrqPending = 0x80;
inline constexpr std::uint8_t kHalted = kStopped | kStop;  // a voice runs while both are clear
}  // namespace control

// Reset register (4Ch).
namespace reset {
inline constexpr std::uint8_t kRun = 0x01;
inline constexpr std::uint8_t kDacEnable = 0x02;
inline constexpr std::uint8_t kIrqEnable = 0x04;
}  // namespace reset

// Mix control port (base + 0).
namespace mix {
inline constexpr std::uint8_t kLineInOff = 0x01;
inline constexpr std::uint8_t kLineOutOff = 0x02;
}  // namespace mix

// IRQ status port (base + 6).
namespace irq_status {
inline constexpr std::uint8_t kWave = 0x20;
inline constexpr std::uint8_t kRamp = 0x40;
inline constexpr std::uint8_t kDmaTerminalCount = 0x80;
}  // namespace irq_status

// IRQ source register (read 8Fh): bits 4-0 the voice, bits 7 and 6 clear while
// a wave or ramp interrupt of that voice is pending, bit 5 always set.
namespace irq_source {
inline constexpr std::uint8_t kNoWave = 0x80;
inline constexpr std::uint8_t kNoRamp = 0x40;
inline constexpr std::uint8_t kAlwaysSet = 0x20;
inline constexpr std::uint8_t kNothingPending = kNoWave | kNoRamp | kAlwaysSet;
}  // namespace irq_source

// DMA control (41h) and sampling control (49h): bit 6 reports a pending
// interrupt and is cleared by the read.
inline constexpr std::uint8_t kPendingIrqBit = 0x40;

inline constexpr int kVoiceCount = 32;
inline constexpr int kMinActiveVoices = 14;
inline constexpr std::uint32_t kMasterClockHz = 617'400;  // output rate x active voices

}  // namespace pc::gf1
