#include <gtest/gtest.h>

#include "player/conversions.h"

namespace player {
namespace {

TEST(Conversions, TickStepOfTempo) {
  struct Case { std::uint8_t tempo; std::uint32_t step; };
  for (Case c : {Case{32, 8388}, {125, 32768}, {249, 65273},
                 Case{250, kMaxTickStep}, {255, kMaxTickStep}}) {  // 65536 and more saturate
    EXPECT_EQ(tick_step_for_tempo(c.tempo), c.step) << int{c.tempo};
  }
}

TEST(Conversions, NoteToPeriod) {
  struct Case { std::uint8_t note; std::int16_t c4; std::uint16_t period; };
  for (Case c : {
           Case{0x40, 8363, 1712},  // C-4
           {0x49, 8363, 1016},
           {0x00, 8363, 27392},     // C-0
           {0x50, 8363, 856},       // C-5
           {0x40, 8000, 1789},      // truncated
           {0x4B, 8363, 907},
           {0xF0, 8363, 0},         // octave 15: 27392 >> 15 is 0, and so is the quotient
           {0xF0, 0, 0},            // 0 / 0 counts as 0, not as a saturated divide
           {0x00, 6992, 32763},     // the largest C4 speed divisor that still fits
           {0x00, 6000, 0x7FFF},    // quotient beyond 16 bits: saturates
           {0x40, 0, 0x7FFF},       // C4 speed 0: saturates
           {0x40, -8363, 0xF950},   // negative divisor: -1712 kept in 16 bits
           {0x00, -1, 0x8000},      // saturates toward -32768
       }) {
    EXPECT_EQ(note_to_period(c.note, c.c4), c.period) << std::hex << int{c.note} << " " << std::dec << c.c4;
  }
}

TEST(Conversions, PeriodToFrequency) {
  struct Case { std::uint16_t period, control; };
  for (Case c : {Case{0, 0}, {1712, 194}, {856, 388}, {6, 55492}, {27392, 12},
                 Case{5, 0xFFFF}, {1, 0xFFFF}}) {  // beyond 16 bits: the highest pitch, not a wrap
    EXPECT_EQ(period_to_frequency(c.period), c.control) << c.period;
  }
}

TEST(Conversions, ComputeVolumeWord) {
  struct Case { std::uint8_t volume; std::int16_t master; std::uint16_t word; };
  for (Case c : {
           Case{64, 64, 0xFFF0}, {1, 1, 0xB000},  // 1 + 63 = 64: entry 1
           {0, 64, 0x0E00}, {64, 0, 0x0E00},
           {32, 32, 0xDE00},                       // (1024 + 63) >> 6 = 16
           {64, 32, 0xEF00},                       // (2048 + 63) >> 6 = 32
           {100, 64, 0xFFF0}, {64, 255, 0xFFF0},   // above 64: the index stops at 64
           {255, 0x7FFF, 0xFFF0},                  // no 16-bit wrap of the product
           {64, -5, 0x0E00},
       }) {
    EXPECT_EQ(compute_volume_word(c.volume, c.master), c.word) << int{c.volume} << " " << c.master;
  }
}

TEST(Conversions, AddressEncoding) {
  struct Case { std::uint32_t base; std::uint16_t offset; std::uint16_t high, low; };
  for (Case c : {
           Case{0x12345, 0, 0x0246, 0x8A00},
           {0x12300, 0x45, 0x0246, 0x8A00},
           {0x0007F, 1, 0x0001, 0x0000},     // carry out of bit 6 reaches the high word
           {0xFFF80, 0xFFFF, 0x21FE, 0xFE00}, // high word from the full 32-bit sum
           {0x0FFFF, 0x0001, 0x0200, 0x0000}, // low word from the 16-bit sum of the low words
       }) {
    EXPECT_EQ(address_high(c.base, c.offset), c.high) << std::hex << c.base << "+" << c.offset;
    EXPECT_EQ(address_low(c.base, c.offset), c.low) << std::hex << c.base << "+" << c.offset;
  }
}

}  // namespace
}  // namespace player
