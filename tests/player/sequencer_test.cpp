// The sequencer at the tick level: tempo and tick arithmetic, the row reader,
// the order list, and the voice update's register writes.
#include <gtest/gtest.h>

#include "tests/player/rig.h"

namespace player_test {
namespace {

using Regs = std::vector<RegAccess>;

// Rows wait for `speed` ticks, the first row included: at tempo 125 tick 6 falls on interrupt 12,
// and at tempo 250, with no tick on interrupt 1, tick 4 falls on interrupt 5. The row count is
// ticks / speed rounded down, as in 1199 / 4 = 299.
TEST(Sequencer, TicksRowsAndVoiceUpdatesPerInterrupt) {
  struct Case { std::uint8_t tempo, speed; int ticks, rows, first_row_at; };
  // Over 1200 interrupts (12 s): tempo 125 ticks on every second interrupt, so a
  // row at speed 6 takes 12; tempo 32 steps 8388 per interrupt; 250-255 saturate
  // to a tick on all but the first interrupt; below 32 nothing ever ticks.
  for (Case c : {Case{125, 6, 600, 100, 12}, {32, 3, 153, 51, 24}, {255, 1, 1199, 1199, 2},
                 Case{250, 4, 1199, 299, 5}, {20, 6, 0, 0, -1}}) {
    Rig rig;
    rig.load(simple_module({}, c.speed, c.tempo));
    int updates = 0, first_row_at = -1;
    rig.player.set_interrupt_observer([&](const player::Player& p, bool tick) {
      // An interrupt without a tick is counted as a voice update, so updates and ticks add up to
      // the 1200 interrupts.
      updates += !tick;
      if (first_row_at < 0 && p.rows_read() == 1) first_row_at = static_cast<int>(p.interrupts());
    });
    rig.start();
    rig.run_interrupts(1200);
    EXPECT_EQ(rig.player.ticks(), static_cast<std::uint64_t>(c.ticks)) << int{c.tempo};
    EXPECT_EQ(rig.player.rows_read(), static_cast<std::uint64_t>(c.rows)) << int{c.tempo};
    EXPECT_EQ(updates, 1200 - c.ticks) << int{c.tempo};
    EXPECT_EQ(first_row_at, c.first_row_at) << int{c.tempo};
  }
}

// Speed 1 leaves no ticks between rows, and those are the ticks on which the slide D01 would act,
// so the volume stays at 40 through eight rows.
TEST(Sequencer, SpeedOneReadsARowOnEveryTickAndRunsNoTickEffect) {
  std::vector<Row> rows;
  rows.push_back({note(0, C4, 1).vol(40).fx('D', 0x01)});
  for (int r = 1; r < 8; ++r) rows.push_back({at(0).fx('D', 0x01)});
  Rig rig;
  rig.load(simple_module(rows, 1));
  rig.start();
  rig.run_ticks(8);
  EXPECT_EQ(rig.player.rows_read(), 8u);
  EXPECT_EQ(rig.ch(0).volume, 40);
}

// H44 gives each of the eight channels an effect to lose. The second row names only channels 0 and
// 3, which take D (4) with their own parameters; the other six must fall back to effect 0 and
// parameter 0.
TEST(Sequencer, AnEffectLastsOneRowUnlessItsChannelHasOneAgain) {
  Row first, second = {at(0).fx('D', 0x01), at(3).fx('D', 0x02)};
  for (int c = 0; c < 8; ++c) first.push_back(note(c, C4, 1).fx('H', 0x44));
  Rig rig;
  rig.load(simple_module({first, second}));
  rig.start();
  rig.run_ticks(12);  // the second row's row tick
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(rig.ch(c).effect, (c == 0 || c == 3) ? 4 : 0) << c;
    EXPECT_EQ(rig.ch(c).effect_param, c == 0 ? 1 : c == 3 ? 2 : 0) << c;
  }
}

// The first row sets a known state, so whatever the second row leaves alone shows as period 1712
// or volume 20. A note scales its period by the instrument's C4 speed: 1712 * 8363 / 8000 = 1789.
// An instrument alone brings its volume, 50, but keeps the period. The trigger is 1 with an
// instrument, 2 for a note alone and 0 when nothing starts.
TEST(Sequencer, RowEvents) {
  ModuleSpec desc = simple_module({});
  InstrumentSpec slow = desc.instruments[0];
  slow.c4_speed = 8000;
  slow.volume = 50;
  desc.instruments.push_back(slow);
  struct Case {
    const char* what;
    Row second;
    std::uint16_t period;
    std::uint8_t volume, trigger, last_param, effect_param;
  };
  // After a C-4 of instrument 1 at volume 20, the second row's event:
  for (const Case& c : {
           Case{"note with a C4-8000 instrument", {note(0, C4, 2)}, 1789, 50, 1, 0, 0},
           Case{"instrument only: restart at the current period", {note(0, kNoNote, 2)}, 1712, 50, 1, 0, 0},
           Case{"FEh starts nothing, cuts nothing", {note(0, kNoteCut, 0)}, 1712, 20, 0, 0, 0},
           Case{"note without instrument", {note(0, E4, 0)}, 1356, 20, 2, 0, 0},
           Case{"volume above 64 is kept", {at(0).vol(100)}, 1712, 100, 0, 0, 0},
           Case{"effect 0 with a parameter: stored, nothing run", {at(0).fx_raw(0, 5)}, 1712, 20, 0, 5, 5},
           Case{"effect 27 runs nothing", {at(0).fx_raw(27, 9)}, 1712, 20, 0, 9, 9},
       }) {
    ModuleSpec s = desc;
    s.patterns[0].rows = {{note(0, C4, 1).vol(20)}, c.second};
    Rig rig;
    rig.load(s);
    rig.start();
    rig.run_ticks(12);  // the second row's row tick
    const player::ChannelState& ch = rig.ch(0);
    EXPECT_EQ(ch.period, c.period) << c.what;
    EXPECT_EQ(ch.volume, c.volume) << c.what;
    EXPECT_EQ(ch.trigger, c.trigger) << c.what;
    EXPECT_EQ(ch.last_param, c.last_param) << c.what;
    EXPECT_EQ(ch.effect_param, c.effect_param) << c.what;
  }
}

// The playable entries are the list's size less two, so six entries play four and wrap.
TEST(Sequencer, OrderListSkipsItsLastTwoEntriesAndWraps) {
  struct Case { std::vector<std::uint8_t> orders; std::vector<int> played; };
  for (const Case& c : {
           Case{{0, 1, 2, 3, 0xFF, 0xFF}, {0, 1, 2, 3, 0, 1, 2}},
           Case{{2, 0xFF}, {2, 2, 2}},                        // OrdNum 2: entry 0 repeats
           Case{{1, 0xFE, 2, 0xFF, 0xFF}, {1, -1, 2, 1}},     // FEh plays as an empty pattern
       }) {
    ModuleSpec desc = simple_module({});
    desc.orders = c.orders;
    desc.patterns.clear();
    for (int k = 0; k < 4; ++k)  // pattern k sets channel 0's volume to 10 + k on its row 0, to 0 on row 1
      desc.patterns.push_back(PatternSpec{{{at(0).vol(static_cast<std::uint8_t>(10 + k))}, {at(0).vol(0)}}, {}, {}});
    Rig rig;
    rig.load(desc);
    std::vector<int> played;
    rig.player.set_interrupt_observer([&](const player::Player& p, bool tick) {
      // current_row is already 1 once row 0 has been read, so this samples the 10 + k set there.
      // An empty pattern sets nothing, and the 0 left by the previous pattern's row 1 is recorded
      // as -1.
      if (tick && p.song().on_row_tick && p.song().current_row == 1)
        played.push_back(p.channel(0).volume == 0 ? -1 : p.channel(0).volume - 10);
    });
    rig.start();
    while (played.size() < c.played.size()) rig.run_interrupts(1);
    EXPECT_EQ(played, c.played);
  }
}

// The first pass sets up each voice in turn; the start writes, 08h to register 0, come after all
// eight, so two notes of one row begin together.
TEST(Sequencer, VoiceUpdateStartsAllVoicesTogetherInItsSecondPass) {
  Rig rig;
  rig.load(simple_module({{note(0, C4, 1), note(1, C5, 1)}, {note(0, E4, 0)}}));
  rig.start();
  rig.run_ticks(6);
  // At tempo 125 the interrupt after a tick is a voice update, so clearing the log first leaves
  // just that update's accesses.
  auto update = [&rig] {
    rig.card.clear();
    rig.run_interrupts(1);
    return rig.card.regs;
  };
  // Each address register is written twice. An address is split into a >> 7 and the low word of a
  // << 9: the end, 255, gives 1 and FE00h, and the loop start, 16, gives 0 and 2000h.
  auto addresses = [](int v) {
    Regs r;
    for (auto [reg, value] : {std::pair<std::uint8_t, std::uint16_t>{0x0A, 0}, {0x0B, 0}, {0x04, 1},
                              {0x05, 0xFE00}, {0x02, 0}, {0x03, 0x2000}}) {
      r.push_back(W(v, reg, value));
      r.push_back(W(v, reg, value));
    }
    return r;
  };
  auto tail = [](int v, std::uint16_t fc, std::uint16_t vol) {
    return Regs{W(v, 0x01, fc), W(v, 0x01, fc), W(v, 0x09, vol)};
  };
  // Note with instrument (trigger 1): the address routine stops the voice itself.
  Regs expected = {W(0, 0x00, 0x02)};
  for (const Regs& part : {addresses(0), tail(0, 194, 0xEF00), Regs{W(1, 0x00, 0x02)}, addresses(1),
                           tail(1, 388, 0xEF00)})
    expected.insert(expected.end(), part.begin(), part.end());
  // Voices without a note still get frequency and volume writes, but no stop, addresses or start.
  for (int v = 2; v < 8; ++v) {
    Regs t = tail(v, 0, 0x0E00);
    expected.insert(expected.end(), t.begin(), t.end());
  }
  expected.push_back(W(0, 0x00, 0x08));
  expected.push_back(W(1, 0x00, 0x08));
  EXPECT_EQ(update(), expected);

  // A note without instrument (trigger 2): voice control 02h once more first.
  rig.run_ticks(6);
  Regs second = update();
  ASSERT_GE(second.size(), 3u);
  EXPECT_EQ(second[0], W(0, 0x00, 0x02));
  EXPECT_EQ(second[1], W(0, 0x00, 0x02));
  EXPECT_EQ(second[2], W(0, 0x0A, 0));
  // Channel 1 has no event in this row, so voice 0's start is the last write.
  EXPECT_EQ(second.back(), W(0, 0x00, 0x08));
}

TEST(Sequencer, SampleOffsetStartsANoteThereOrMovesThePlayingVoice) {
  ModuleSpec desc = simple_module({{note(0, C4, 1).fx('O', 0x02)}, {}, {at(0).fx('O', 0x01)}});
  // Offsets 200h and 100h must lie inside the sample; the 256-byte ramp is too short for them.
  desc.instruments[0].data.assign(1024, 128);
  Rig rig;
  rig.load(desc);
  rig.start();
  rig.run_ticks(6);
  rig.card.clear();
  rig.run_interrupts(1);
  Regs v0 = rig.card.to_voice(0);
  ASSERT_GE(v0.size(), 5u);
  // Index 0 is the voice stop and the address writes come in pairs, so 1 and 3 are the first of
  // each pair.
  EXPECT_EQ(v0[1], W(0, 0x0A, 0x0004));  // 200h >> 7
  EXPECT_EQ(v0[3], W(0, 0x0B, 0x0000));
  EXPECT_EQ(rig.ch(0).sample_offset, 0);  // cleared after the update

  rig.run_ticks(12);  // the third row: O01 without a note
  rig.card.clear();
  rig.run_interrupts(1);
  // Without a note the voice is neither stopped nor restarted: only its position moves, to 100h >>
  // 7 = 2, and each position register is written once.
  EXPECT_EQ(rig.card.to_voice(0), (Regs{W(0, 0x0A, 0x0002), W(0, 0x0B, 0), W(0, 0x01, 194), W(0, 0x01, 194),
                                        W(0, 0x09, 0xEF00)}));
}

// Channel 9's events reach its record, while the update that follows touches only voices 0 to 7.
TEST(Sequencer, ChannelsEightToFifteenChangeTheirRecordsButAreNeverHeard) {
  Rig rig;
  rig.load(simple_module({{note(9, C4, 1).vol(33)}}));
  rig.start();
  rig.run_ticks(6);
  rig.card.clear();
  rig.run_interrupts(1);
  EXPECT_EQ(rig.ch(9).period, 1712);
  EXPECT_EQ(rig.ch(9).volume, 33);
  for (const RegAccess& a : rig.card.regs) EXPECT_LT(a.voice, 8);
}

}  // namespace
}  // namespace player_test
