/*
 * Reports where a module breaks the music player's limits, and simulates that player to time a
 * song. The limit checks collect problems as text instead of stopping at the first, so one run
 * shows the full list. The timing walks interrupts, ticks and rows until an order entry would be
 * taken a second time. Both parts share the rule that the last two order entries stay unplayed.
 */
#include "s3m/player_limits.h"

#include <set>

#include "s3m/writer.h"

namespace s3m {

// Five entries give 3 played ones; the size test keeps the unsigned subtraction from wrapping on
// lists shorter than two.
size_t played_order_count(const Module& module) {
  return module.orders.size() >= 2 ? module.orders.size() - 2 : 0;
}

std::vector<std::string> player_limit_problems(const Module& m) {
  std::vector<std::string> problems;
  auto add = [&](std::string p) { problems.push_back(std::move(p)); };

  if (m.orders.size() < 3 || m.orders.size() > 256) add("order list needs 3..256 entries (the last two are not played)");
  for (size_t i = 0; i < played_order_count(m); ++i)
    if (m.orders[i] >= m.patterns.size()) add("order entry " + std::to_string(i) + " names no pattern");
  if (m.samples.size() > kMaxPlayerSamples) add("more than 100 samples");
  if (m.patterns.size() > kMaxPlayerPatterns) add("more than 199 patterns");
  if (m.initial_speed < 1) add("initial speed 0");
  if (m.initial_tempo < kMinTempo || m.initial_tempo > kMaxTempo) add("initial tempo outside 32..249");

  size_t packed_total = 0;
  // The 2 is the length word that write_module puts before each packed pattern.
  for (const Pattern& p : m.patterns) packed_total += pack_pattern(p).size() + 2;
  if (packed_total > kMaxPackedPatternBytes) add("packed patterns exceed 65,536 bytes");

  for (size_t i = 0; i < m.samples.size(); ++i) {
    const Sample& s = m.samples[i];
    const std::string name = "sample " + std::to_string(i + 1) + " '" + s.name + "'";
    if (s.data.size() > kMaxSampleBytes) add(name + " is longer than 64,000 bytes");
    if (s.c4_speed < kMinC4Speed || s.c4_speed > kMaxC4Speed) add(name + " has a C4 speed outside 6992..32767");
    if (s.volume > 64) add(name + " has a default volume above 64");
  }

  for (size_t k = 0; k < m.patterns.size(); ++k) {
    for (int r = 0; r < kRowsPerPattern; ++r) {
      for (int c = 0; c < kMaxChannels; ++c) {
        const Event& e = m.patterns[k].rows[r][c];
        if (e.empty()) continue;
        const std::string at = "pattern " + std::to_string(k) + " row " + std::to_string(r) + " channel " + std::to_string(c);
        if (c >= kPlayedChannels) add(at + ": channel is not played");
        if (e.instrument > m.samples.size()) add(at + ": instrument beyond the samples");
        // The low nibble is the semitone, so 0x4B passes and 0x4C is reported; values from
        // kNoteOff up are exempt.
        if (e.note < kNoteOff && (e.note & 0x0F) > 11) add(at + ": semitone above 11");
        if (e.has_volume() && e.volume > 64) add(at + ": volume above 64");
        if (e.command > 26) add(at + ": command beyond Z");
        if (e.command == effect('T') && e.param != 0 && (e.param < kMinTempo || e.param > kMaxTempo))
          add(at + ": tempo outside 32..249");
      }
    }
  }
  return problems;
}

SongLength song_length(const Module& m) {
  SongLength out;
  const size_t played = played_order_count(m);
  if (played == 0 || m.patterns.empty() || m.initial_tempo < kMinTempo) return out;

  uint32_t step = tick_step(m.initial_tempo);
  int speed = m.initial_speed;
  int countdown = speed;
  uint16_t phase = 0;

  size_t order = 0;  // next order entry to take
  // Starting past the last row makes the first expired countdown fetch an order entry.
  int row = kRowsPerPattern;
  const Pattern* pattern = nullptr;
  std::set<size_t> seen;
  uint64_t first_row_at = 0;

  for (uint64_t interrupt = 0; interrupt < (1ull << 32); ++interrupt) {
    // Only the low 16 bits of step count: tempo 125 gives 32,768, a tick every second interrupt,
    // while 250 would give 65,536, which masks to 0 and never ticks.
    const uint32_t sum = static_cast<uint32_t>(phase) + (step & 0xFFFF);
    phase = static_cast<uint16_t>(sum);
    if (sum <= 0xFFFF) continue;  // no tick
    if (--countdown != 0) continue;
    countdown = speed;

    if (row >= kRowsPerPattern) {
      row = 0;
      // Wraps both after the last played entry and when a B jump points past it.
      if (order >= played) order = 0;
      if (seen.count(order)) {
        out.repeat_order = order;
        // Counting from the first row leaves out the initial countdown. One 64-row pattern at
        // tempo 125 and speed 6 takes 64 * 6 * 2 = 768 interrupts, about 7.68 s.
        out.interrupts = interrupt - first_row_at;
        out.picoseconds = interrupts_to_picoseconds(out.interrupts);
        out.orders_played = static_cast<int>(seen.size());
        return out;
      }
      seen.insert(order);
      const uint8_t entry = m.orders[order];
      if (entry >= m.patterns.size()) return out;  // the player would read garbage
      pattern = &m.patterns[entry];
      ++order;
    }
    if (out.rows == 0) first_row_at = interrupt;
    ++out.rows;
    for (int c = 0; c < kMaxChannels; ++c) {
      const Event& e = pattern->rows[row][c];
      if (!e.has_command()) continue;
      if (e.param == 0) continue;  // reuses last_param, runs no row routine
      if (e.command == effect('A')) {
        // countdown was already reloaded with the old speed, so it is replaced too; otherwise the
        // change would start one row late.
        speed = e.param;
        countdown = e.param;
      } else if (e.command == effect('T')) {
        if (e.param >= kMinTempo) step = tick_step(e.param);
      } else if (e.command == effect('B')) {
        order = e.param;
        row = kRowsPerPattern - 1;  // incremented below to 64: next row takes the new entry
      }
    }
    ++row;
  }
  return out;
}

}  // namespace s3m
