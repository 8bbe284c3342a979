// The three generated modules, read back with the tests' own reader and
// checked against what the demo's player can play.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "gen/registry.h"
#include "s3m/player_limits.h"
#include "s3m_reader.h"

namespace {

// Generates a module on its first request and keeps the bytes for later tests. The returned
// reference stays valid because inserting into a std::map moves no existing element.
const std::vector<uint8_t>& module_bytes(const std::string& name) {
  static std::map<std::string, std::vector<uint8_t>> cache;
  auto it = cache.find(name);
  if (it == cache.end()) {
    const assets::Registry registry = assets::all_outputs();
    const assets::Output* out = registry.find(name);
    if (!out) throw std::runtime_error("not registered: " + name);
    it = cache.emplace(name, out->make()).first;
  }
  return it->second;
}

// Seconds from the first row read to the first order entry played twice, as
// the player's timer makes them: 1,193,182 / 11927 interrupts a second, each
// adding tempo * 131072 / 500 to a 16-bit phase; a wrap is a tick.
double seconds_before_repeat(const s3m_test::File& f) {
  // Tempo 125 gives 125 * 131072 / 500 = 32768, half the phase range, so a tick falls on every
  // second interrupt.
  uint32_t step = f.tempo * 131072u / 500u;
  // The countdown starts full, so the first row is read on the tick numbered `speed`, not at once.
  // `first` later removes that wait from the result.
  int speed = f.speed, countdown = f.speed;
  uint32_t phase = 0;
  // Row 64 means the pattern is used up, which makes the first row tick fetch an order entry.
  int row = 64, pattern = 0;
  size_t order = 0;
  // Leaves out the two padding entries at the end of the list.
  const size_t played = f.orders.size() - 2;
  std::set<size_t> seen;
  long first = -1;
  for (long irq = 0; irq < 100000000; ++irq) {
    phase += step;
    if (phase < 0x10000) continue;
    // Keeps the remainder instead of clearing the phase, so tempos that do not divide evenly hold
    // their average rate.
    phase -= 0x10000;
    if (--countdown) continue;
    countdown = speed;
    if (row >= 64) {
      row = 0;
      if (order >= played) order = 0;
      // A failed insert means this order entry has been started before. The time runs from the
      // first row to this one, with 11927 / 1193182 seconds, about 10 ms, per interrupt.
      if (!seen.insert(order).second) return (irq - first) * 11927.0 / 1193182.0;
      pattern = f.orders[order++];
    }
    if (first < 0) first = irq;
    for (const s3m_test::Cell& c : f.patterns[pattern][row]) {
      if (c.command < 0 || c.param <= 0) continue;
      // Command 1 sets the speed and reloads the countdown too, so the row that carries it already
      // lasts the new number of ticks.
      if (c.command == 1) countdown = speed = c.param;
      if (c.command == 20 && c.param >= 32) step = c.param * 131072u / 500u;
      if (c.command == 2) {
        // Command 2 jumps to an order entry. Row 63 becomes 64 at the increment below, so the next
        // row tick fetches that entry; the rest of the current pattern is skipped.
        order = c.param;
        row = 63;
      }
    }
    ++row;
  }
  // No repeat within the interrupt limit; -1 fails the callers' checks instead of looping forever.
  return -1;
}

// The parameter is a registered file name. Every test parses the cached bytes afresh, so none sees
// another's changes.
class Module : public ::testing::TestWithParam<const char*> {
 protected:
  s3m_test::File file() const { return s3m_test::read(module_bytes(GetParam())); }
};

TEST_P(Module, OrderListAndTablesFitThePlayer) {
  const s3m_test::File f = file();
  EXPECT_EQ(f.tag, "SCRM");
  // ASSERT rather than EXPECT, because the lines below index the last two entries and need at
  // least one playable order before them.
  ASSERT_GE(f.order_count, 3);
  EXPECT_LE(f.order_count, 256);
  // The last two entries are never played: padding.
  EXPECT_EQ(f.orders[f.order_count - 1], 0xFF);
  EXPECT_EQ(f.orders[f.order_count - 2], 0xFF);
  for (int i = 0; i < f.order_count - 2; ++i) EXPECT_LT(f.orders[i], f.pattern_count) << "order " << i;
  EXPECT_LE(f.sample_count, 100);
  EXPECT_LE(f.pattern_count, 199);
  // The length words count packed bytes, and their sum over all patterns must fit 64 KB.
  uint32_t packed = 0;
  for (uint16_t l : f.pattern_lengths) packed += l;
  EXPECT_LE(packed, 65536u);
  EXPECT_GE(f.tempo, 32);
  EXPECT_LE(f.tempo, 200);  // the card is refreshed only between ticks
  EXPECT_GE(f.speed, 1);
}

TEST_P(Module, SamplesFitTheLoaderAndTheCard) {
  const s3m_test::File f = file();
  uint32_t card_bytes = 0;
  for (const auto& s : f.samples) {
    EXPECT_GT(s.length, 0u);
    EXPECT_LE(s.length, 64000u);
    EXPECT_GE(s.c4_speed, 6992u);
    EXPECT_LE(s.c4_speed, 32767u);
    EXPECT_LE(s.volume, 64);
    if (s.flags) { EXPECT_LT(s.loop_begin, s.length); }
    EXPECT_EQ(s.data.size(), s.length);
    card_bytes += s.length + 1;  // the loader appends a copy of the first byte
  }
  EXPECT_LE(card_bytes, 1u << 20);
}

TEST_P(Module, EventsStayWithinThePlayedChannelsAndRanges) {
  const s3m_test::File f = file();
  std::set<int> channels, instruments;
  // Visits every event of every row, including patterns that no order entry names.
  for (size_t k = 0; k < f.patterns.size(); ++k)
    for (size_t r = 0; r < 64; ++r)
      for (const s3m_test::Cell& c : f.patterns[k][r]) {
        const std::string at = "pattern " + std::to_string(k) + " row " + std::to_string(r);
        channels.insert(c.channel);
        EXPECT_LT(c.channel, 8) << at;
        if (c.volume >= 0) { EXPECT_LE(c.volume, 64) << at; }
        // Instruments count from 1 and 0 means none, so the highest valid number equals
        // sample_count.
        if (c.instrument > 0) {
          EXPECT_LE(c.instrument, f.sample_count) << at;
          instruments.insert(c.instrument);
        }
        // The low four bits are the semitone, 0 to 11: 4Bh passes and 4Ch fails. FEh and FFh are
        // not pitches and are left out.
        if (c.note >= 0 && c.note < 0xFE) { EXPECT_LE(c.note & 0x0F, 11) << at; }
        if (c.command >= 0) {
          EXPECT_GE(c.command, 1) << at;
          EXPECT_LE(c.command, 26) << at;
          // A zero parameter repeats the channel's last one; only a tone
          // portamento uses that on purpose, to keep sliding.
          if (c.param == 0) { EXPECT_EQ(c.command, 7) << at; }
          if (c.command == 20) {
            EXPECT_GE(c.param, 32) << at;
            EXPECT_LE(c.param, 200) << at;
          }
        }
      }
  // With the check above that channels lie below 8, a count of 8 means each of 0 to 7 carries an
  // event.
  EXPECT_EQ(channels.size(), 8u);
  EXPECT_EQ(static_cast<int>(instruments.size()), f.sample_count) << "every instrument is played";
}

TEST_P(Module, PlaysAtLeastNinetySecondsBeforeItRepeats) {
  const s3m_test::File f = file();
  const double seconds = seconds_before_repeat(f);
  // Also catches the -1 that stands for a song without a repeat.
  EXPECT_GE(seconds, 90.0);
  EXPECT_LE(seconds, 300.0);
}

TEST_P(Module, GenerationIsRepeatable) {
  const assets::Registry registry = assets::all_outputs();
  // Runs the generator again and compares with the cached bytes, so output that varies between
  // calls fails here.
  EXPECT_EQ(registry.find(GetParam())->make(), module_bytes(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(AllModules, Module, ::testing::Values("jx_torvi.s3m", "vek2.s3m", "kumbro.s3m"),
                         [](const auto& info) {
                           // Test names cannot contain a dot, so "vek2.s3m" becomes "vek2".
                           std::string n = info.param;
                           return n.substr(0, n.find('.'));
                         });

TEST(Modules, GeneratorsOwnTimingAgreesWithTheTestsModel) {
  // s3m::song_length guards the compositions at build time; it must agree
  // with the independent model above.
  for (const char* name : {"jx_torvi.s3m", "vek2.s3m", "kumbro.s3m"}) {
    // Copies just what the model above reads: speed, tempo, orders and commands. Notes and samples
    // stay at their defaults.
    const s3m_test::File f = s3m_test::read(module_bytes(name));
    s3m::Module m;
    m.initial_speed = static_cast<uint8_t>(f.speed);
    m.initial_tempo = static_cast<uint8_t>(f.tempo);
    m.orders = f.orders;
    m.patterns.resize(f.patterns.size());
    for (size_t k = 0; k < f.patterns.size(); ++k)
      for (int r = 0; r < 64; ++r)
        for (const auto& c : f.patterns[k][r])
          if (c.command > 0) {
            m.patterns[k].rows[r][c.channel].command = static_cast<uint8_t>(c.command);
            m.patterns[k].rows[r][c.channel].param = static_cast<uint8_t>(c.param);
          }
    // The tolerance of a microsecond is far below one interrupt's 10 ms, so both models must count
    // the same number of interrupts.
    EXPECT_NEAR(static_cast<double>(s3m::song_length(m).picoseconds) * 1e-12, seconds_before_repeat(f), 1e-6) << name;
  }
}

}  // namespace
