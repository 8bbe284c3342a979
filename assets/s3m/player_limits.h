// What our modules must respect so that the demo's music player plays them as
// written: its table sizes, its order-list wrap, its timer-driven tick clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "s3m/module.h"

namespace s3m {

constexpr int kPlayedChannels = 8;
constexpr size_t kMaxPlayerSamples = 100;
constexpr size_t kMaxPlayerPatterns = 199;
constexpr size_t kMaxPackedPatternBytes = 65536;
constexpr size_t kMaxSampleBytes = 64000;
constexpr uint32_t kMinC4Speed = 6992;
constexpr uint32_t kMaxC4Speed = 32767;
constexpr int kMinTempo = 32;
constexpr int kMaxTempo = 249;

// The player never plays the last two order entries: it wraps to entry 0 once
// the next entry would be one of them. The played part of `orders`:
size_t played_order_count(const Module& module);

// Every way in which `module` leaves the player's limits, one line each
// (empty when it is fine).
std::vector<std::string> player_limit_problems(const Module& module);

// The player's clock: the timer interrupts at 1,193,182 / 11927 Hz; each
// interrupt adds tempo * 131072 / 500 to a 16-bit phase and a wrap is a tick;
// a row lasts `speed` ticks.
constexpr uint64_t kTimerDivisor = 11927;
constexpr uint64_t kTimerClockHz = 1193182;
constexpr uint32_t tick_step(int tempo) { return static_cast<uint32_t>(tempo) * 131072u / 500u; }
constexpr uint64_t interrupts_to_picoseconds(uint64_t interrupts) {
  const unsigned __int128 ps = static_cast<unsigned __int128>(interrupts) * kTimerDivisor * 1000000000000ull;
  return static_cast<uint64_t>(ps / kTimerClockHz);
}

struct SongLength {
  uint64_t interrupts = 0;  // from the first row read to the first repeated order entry
  uint64_t picoseconds = 0;
  int rows = 0;
  int orders_played = 0;    // distinct order entries before the repeat
  size_t repeat_order = 0;  // the order entry at which the song starts over
};

// Plays the order list as the player does (A and T change speed and tempo on
// their row, Bxx jumps, a 0 parameter means "last parameter of this channel"
// and runs nothing) until an order entry comes round a second time.
SongLength song_length(const Module& module);

}  // namespace s3m
