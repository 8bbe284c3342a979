#pragma once
#include <array>
#include <cstdint>

#include "platform/gf1/registers.h"

namespace pc::gf1 {

// Sample-memory positions are 20.9 fixed point: 20 integer bits address the
// 1 MB, 9 bits of fraction. The high registers (02h, 04h, 0Ah) hold address
// bits 19-7 in their bits 12-0; the low registers (03h, 05h, 0Bh) hold address
// bits 6-0 in bits 15-9 and the fraction in bits 8-0. So the 29-bit position
// is simply high(12-0) : low(15-0).
inline constexpr std::uint32_t kPositionMask = 0x1FFF'FFFF;
inline constexpr int kFractionBits = 9;
inline constexpr std::uint32_t kFractionMask = (1u << kFractionBits) - 1;
// Loop start and end keep only the top four fraction bits (8-5).
inline constexpr std::uint16_t kBoundaryLowMask = 0xFFE0;

constexpr std::uint16_t position_high(std::uint32_t position) {
  return static_cast<std::uint16_t>((position >> 16) & 0x1FFF);
}
constexpr std::uint16_t position_low(std::uint32_t position) { return static_cast<std::uint16_t>(position); }
constexpr std::uint32_t with_position_high(std::uint32_t position, std::uint16_t high) {
  return ((std::uint32_t{high} & 0x1FFF) << 16) | (position & 0xFFFF);
}
constexpr std::uint32_t with_position_low(std::uint32_t position, std::uint16_t low) {
  return (position & 0x1FFF'0000) | low;
}
// The 20.9 position of a byte address in sample memory.
constexpr std::uint32_t position_of_address(std::uint32_t address) {
  return (address << kFractionBits) & kPositionMask;
}

// Volume law of register 09h: v = register >> 4 (12 bits), exponent e = v >> 8,
// mantissa m = v & FFh; gain = (256 + m) x 2^e / 2^24, and v = 0 is silence.
// Returned in units of 2^-24 (so 2^24 would be unity).
inline constexpr int kGainBits = 24;
constexpr std::uint32_t volume_gain(std::uint16_t volume) {
  std::uint32_t v = volume >> 4;
  if (v == 0) return 0;
  return (256 + (v & 0xFF)) << (v >> 8);
}

// Pan 0Ch: 0 full left, 7 exact centre, 15 full right. Constant power
// (left^2 + right^2 the same at every setting), scaled so that the centre
// passes a voice at unity on both sides. Q16: 65536 = unity. Values are
// round(65536 x sqrt(2) x cos/sin(theta)), theta rising in equal steps from 0
// to pi/4 over pan 0..7 and from pi/4 to pi/2 over pan 7..15.
inline constexpr std::array<std::uint32_t, 16> kPanLeft = {
    92682, 92099, 90358, 87481, 83504, 78476, 72462, 65536,
    58797, 51491, 43690, 35468, 26904, 18081, 9084,  0};
inline constexpr std::array<std::uint32_t, 16> kPanRight = {
    0,     10377, 20624, 30611, 40213, 49310, 57786, 65536,
    71644, 77062, 81738, 85627, 88691, 90901, 92236, 92682};
inline constexpr int kPanBits = 16;
inline constexpr std::uint8_t kPanCentre = 7;

// One of the 32 voices: its registers as the card keeps them, plus the
// per-side gains derived from volume and pan (kept current by set_volume and
// set_pan, read by the mixer).
struct Voice {
  std::uint8_t control = control::kStopped;
  std::uint16_t frequency = 0;    // 01h: the position advances by frequency >> 1 per output sample
  std::uint32_t loop_start = 0;   // 20.9
  std::uint32_t loop_end = 0;     // 20.9
  std::uint32_t position = 0;     // 20.9
  std::uint16_t volume = 0;       // 09h
  std::uint8_t pan = kPanCentre;  // 0Ch, 0..15
  std::uint8_t ramp_rate = 0;     // 06h
  std::uint8_t ramp_start = 0;    // 07h
  std::uint8_t ramp_end = 0;      // 08h
  std::uint8_t ramp_control = control::kStopped;  // 0Dh

  // Gains in units of 2^-24 per side (volume law x pan).
  std::uint32_t gain_left = 0;
  std::uint32_t gain_right = 0;

  bool running() const { return (control & control::kHalted) == 0; }
  std::uint32_t increment() const { return frequency >> 1; }

  void set_volume(std::uint16_t v) {
    volume = v;
    update_gains();
  }
  void set_pan(std::uint8_t p) {
    pan = p & 0x0F;
    update_gains();
  }
  void update_gains() {
    std::uint64_t g = volume_gain(volume);
    gain_left = static_cast<std::uint32_t>((g * kPanLeft[pan]) >> kPanBits);
    gain_right = static_cast<std::uint32_t>((g * kPanRight[pan]) >> kPanBits);
  }
};

}  // namespace pc::gf1
