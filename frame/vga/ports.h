#pragma once
#include <cstdint>

#include "platform/core/machine.h"

// The VGA ports the primitive family drives.
namespace frame::vga::port {

inline constexpr std::uint16_t kAttribute = 0x3C0;      // index and data through one flip-flop
inline constexpr std::uint16_t kMiscOutput = 0x3C2;     // write
inline constexpr std::uint16_t kSequencer = 0x3C4;      // index; data at 3C5h
inline constexpr std::uint16_t kPelMask = 0x3C6;
inline constexpr std::uint16_t kDacWriteIndex = 0x3C8;
inline constexpr std::uint16_t kDacData = 0x3C9;
inline constexpr std::uint16_t kCrtc = 0x3D4;           // index; data at 3D5h
inline constexpr std::uint16_t kCrtcData = 0x3D5;
inline constexpr std::uint16_t kInputStatus1 = 0x3DA;   // read

inline constexpr std::uint8_t kRetraceBit = 0x08;       // input status 1: vertical retrace in progress

// Sequencer indices.
inline constexpr std::uint8_t kSeqReset = 0x00;
inline constexpr std::uint8_t kSeqMapMask = 0x02;
inline constexpr std::uint8_t kSeqMemoryMode = 0x04;

// An index/value pair written as one word: index in the low byte.
constexpr std::uint16_t pair(std::uint8_t index, std::uint8_t value) {
  return static_cast<std::uint16_t>(index | (value << 8));
}

inline constexpr std::uint16_t kVideoSegment = 0xA000;

// Map mask := planes (bit n: plane n), one word out to the sequencer. Always
// inlined: the rows and columns that set it before a few stores would spend
// as much on the call as on the stores.
[[gnu::always_inline]] inline void set_map_mask(pc::Machine& m, std::uint8_t planes) {
  m.out16(kSequencer, pair(kSeqMapMask, planes));
}

}  // namespace frame::vga::port
