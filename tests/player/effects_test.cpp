// Each effect's sequence of periods, frequencies and volumes, tick by tick
// from the first row tick (speed 6: ticks 0-5 are row 0, 6-11 row 1, ...).
#include <gtest/gtest.h>

#include <algorithm>

#include "player/conversions.h"
#include "tests/player/rig.h"

namespace player_test {
namespace {

using player::period_to_frequency;

// Selects the one TickState member a case follows, so that sequences of different kinds can all be
// compared as plain lists of int.
enum class Field { kPeriod, kFrequency, kVolume, kTicksSinceNote, kTrigger, kRowTick, kVibratoPosition };

// The switch has no default, so a compiler that checks enum switches can point out a Field added
// without a case here. The -1 after it is reached only by a value outside the enum.
int field_of(const TickState& s, Field f) {
  switch (f) {
    case Field::kPeriod: return s.period;
    case Field::kFrequency: return s.frequency_control;
    case Field::kVolume: return s.volume;
    case Field::kTicksSinceNote: return s.ticks_since_note;
    case Field::kTrigger: return s.trigger;
    case Field::kRowTick: return s.row_tick;
    case Field::kVibratoPosition: return s.vibrato_position;
  }
  return -1;
}

struct Case {
  const char* name;
  std::vector<Row> rows;
  Field field;
  // Ticks before this one are played but not compared: with 6, row 0 only sets up the state and
  // the list begins at row 1's row tick.
  int from_tick;
  std::vector<int> expected;
};

// Expected frequencies go through the player's own conversion, so these cases check which period
// reaches the card, not the conversion itself. Only the literal 194, the frequency of period 1712,
// pins a converted value.
int ptf(int period) { return period_to_frequency(static_cast<std::uint16_t>(period)); }

// C-5 G08 after C-4, then G00: the pitch falls 32 per tick (not on row ticks) and stops at 856.
std::vector<int> slide_to_856() {
  std::vector<int> out;
  int p = 1712;
  // Covers rows 1 to 7, with five steps in each. The way from 1712 to 856 takes 27 steps: 26 lead
  // to 880 and the last, which would give 848, is held at 856. That happens on tick 38, so the
  // remaining ticks show that the pitch stays there.
  for (int t = 6; t < 48; ++t) {
    if (t % 6 != 0) p = std::max(p - 32, 856);
    out.push_back(p);
  }
  return out;
}

TEST(Effects, TickByTick) {
  const Ev c4 = note(0, C4, 1);
  // The C-5 carries a G effect, so it sets the slide's target instead of restarting the voice.
  // With the six G00 rows added below, the module has the 8 rows (ticks 0 to 47) that slide_to_856
  // describes.
  std::vector<Row> g_rows = {{c4}, {note(0, C5, 0).fx('G', 0x08)}};
  for (int r = 0; r < 6; ++r) g_rows.push_back({at(0).fx('G', 0)});
  // Each list holds one value per tick from from_tick on, and a shorter list just ends the
  // comparison earlier. Slides rest on row ticks, so a value repeats where a row begins: G50 ends
  // 1824, 1824 for ticks 11 and 12. Limits show as a cut last step: E7F adds 508 a tick, and 32472
  // + 508 is held at 32767. In the kTrigger lists 2 marks a tick that restarts the voice and 0 one
  // that does not. Ev(c4) copies the note, so effects added to it leave c4 as it is.
  const std::vector<Case> cases = {
      // Volume slides
      {"D04 at 10", {{Ev(c4).vol(10).fx('D', 0x04)}}, Field::kVolume, 0, {10, 6, 2, 0, 0, 0}},
      {"D40 at 50", {{Ev(c4).vol(50).fx('D', 0x40)}}, Field::kVolume, 0, {50, 54, 58, 62, 64, 64}},
      {"D3F at 62", {{Ev(c4).vol(62).fx('D', 0x3F)}}, Field::kVolume, 0, {64, 64, 64, 64, 64, 64}},
      {"DF2 at 1", {{Ev(c4).vol(1).fx('D', 0xF2)}}, Field::kVolume, 0, {0, 0, 0, 0, 0, 0}},
      {"DF0 slides up by 15", {{Ev(c4).vol(20).fx('D', 0xF0)}}, Field::kVolume, 0, {20, 35, 50, 64, 64, 64}},
      {"D00 after H44 slides up by 4", {{Ev(c4).vol(10).fx('H', 0x44)}, {at(0).fx('D', 0)}}, Field::kVolume, 6,
       {10, 14, 18, 22, 26, 30}},
      // Portamentos: Exx/Fxx by P*4, the fine forms by y and y*4 on every tick but the row tick
      {"E02", {{Ev(c4).fx('E', 0x02)}}, Field::kPeriod, 0, {1712, 1720, 1728, 1736, 1744, 1752}},
      {"EE2", {{Ev(c4).fx('E', 0xE2)}}, Field::kPeriod, 0, {1712, 1714, 1716, 1718, 1720, 1722}},
      {"EF2", {{Ev(c4).fx('E', 0xF2)}}, Field::kPeriod, 0, {1712, 1720, 1728, 1736, 1744, 1752}},
      {"F02", {{Ev(c4).fx('F', 0x02)}}, Field::kPeriod, 0, {1712, 1704, 1696, 1688, 1680, 1672}},
      {"FE2", {{Ev(c4).fx('F', 0xE2)}}, Field::kPeriod, 0, {1712, 1710, 1708, 1706, 1704, 1702}},
      {"FF2", {{Ev(c4).fx('F', 0xF2)}}, Field::kPeriod, 0, {1712, 1704, 1696, 1688, 1680, 1672}},
      {"F stops at 0", {{note(0, 0x70, 1).fx('F', 0x20)}}, Field::kPeriod, 0, {214, 86, 0, 0, 0, 0}},
      {"E stops at 7FFFh", {{note(0, 0x00, 1).fx('E', 0x7F)}, {at(0).fx('E', 0)}, {at(0).fx('E', 0)}},
       Field::kPeriod, 0,
       {27392, 27900, 28408, 28916, 29424, 29932, 29932, 30440, 30948, 31456, 31964, 32472, 32472, 32767, 32767}},
      {"Exx frequency follows", {{Ev(c4).fx('E', 0x02)}}, Field::kFrequency, 0,
       {194, ptf(1720), ptf(1728), ptf(1736), ptf(1744), ptf(1752)}},
      // Tone portamento
      {"G50 steps 320", {{note(0, C3, 1)}, {note(0, C4, 0).fx('G', 0x50)}, {}}, Field::kPeriod, 6,
       {3424, 3104, 2784, 2464, 2144, 1824, 1824}},
      {"C-5 G08 after C-4 falls to 856 and stops", g_rows, Field::kPeriod, 6, slide_to_856()},
      {"G row keeps the voice from restarting", g_rows, Field::kTrigger, 6, {0}},
      {"G00 on a note restarts it and slides back by last_param * 4",
       {{Ev(c4).fx('S', 0x08)}, {note(0, C5, 0).fx('G', 0)}}, Field::kPeriod, 6, {856, 888, 920, 952, 984, 1016}},
      {"G00 on a note restarts it", {{Ev(c4).fx('S', 0x08)}, {note(0, C5, 0).fx('G', 0)}}, Field::kTrigger, 6, {2}},
      // Vibrato and arpeggio change the frequency, not the period
      {"H48 from a fresh note", {{Ev(c4).fx('H', 0x48)}}, Field::kFrequency, 0,
       {194, ptf(1712 + 24), ptf(1712 + 45), ptf(1712 + 59), ptf(1712 + 63), ptf(1712 + 59)}},
      {"H48 position", {{Ev(c4).fx('H', 0x48)}}, Field::kVibratoPosition, 0, {0, 4, 8, 12, 16, 20}},
      {"H48 keeps the period", {{Ev(c4).fx('H', 0x48)}}, Field::kPeriod, 0, {1712, 1712, 1712, 1712, 1712, 1712}},
      {"J47 on C-4", {{Ev(c4).fx('J', 0x47)}}, Field::kFrequency, 0,
       {ptf(1356), ptf(1140), ptf(1712), ptf(1356), ptf(1140), ptf(1712)}},
      // Combined slides
      {"K04 after H48: volume", {{Ev(c4).vol(40).fx('H', 0x48)}, {at(0).fx('K', 0x04)}}, Field::kVolume, 6,
       {40, 36, 32, 28, 24, 20}},
      {"K04 after H48: the vibrato goes on", {{Ev(c4).fx('H', 0x48)}, {at(0).fx('K', 0x04)}}, Field::kFrequency, 7,
       {ptf(1712 + 45)}},
      {"L04 after G10: period", {{note(0, C3, 1)}, {note(0, C4, 0).fx('G', 0x10)}, {at(0).vol(40).fx('L', 0x04)}},
       Field::kPeriod, 6, {3424, 3360, 3296, 3232, 3168, 3104, 3104, 3040, 2976, 2912, 2848, 2784}},
      {"L04 after G10: volume", {{note(0, C3, 1)}, {note(0, C4, 0).fx('G', 0x10)}, {at(0).vol(40).fx('L', 0x04)}},
       Field::kVolume, 12, {40, 36, 32, 28, 24, 20}},
      // Retrigger counts across the row boundary
      {"Q03 twice", {{Ev(c4).fx('Q', 0x03)}, {at(0).fx('Q', 0x03)}}, Field::kTicksSinceNote, 0,
       {0, 1, 2, 0, 1, 2, 2, 0, 1, 2, 0, 1}},
      {"Q03 restarts", {{Ev(c4).fx('Q', 0x03)}, {at(0).fx('Q', 0x03)}}, Field::kTrigger, 3, {2, 0, 0, 0, 2, 0, 0, 2}},
      // Specials
      {"SC2 cuts", {{Ev(c4).fx('S', 0xC2)}}, Field::kPeriod, 0, {1712, 1712, 0, 0, 0, 0}},
      {"SC2 stops the voice", {{Ev(c4).fx('S', 0xC2)}}, Field::kFrequency, 0, {194, 194, 0, 0, 0, 0}},
      {"SD2 keeps the old pitch, then starts the note at its own",
       {{Ev(c4)}, {note(0, E4, 0).fx('S', 0xD2)}}, Field::kPeriod, 6, {1712, 1712, 1356, 1356, 1356, 1356}},
      {"SD2 starts on its tick", {{Ev(c4)}, {note(0, E4, 0).fx('S', 0xD2)}}, Field::kTrigger, 6, {0, 0, 2}},
      {"SD2 frequency", {{Ev(c4)}, {note(0, E4, 0).fx('S', 0xD2)}}, Field::kFrequency, 6,
       {194, 194, ptf(1356)}},
      {"S00 after a D2 parameter restarts the note at its own pitch",
       {{Ev(c4).fx('H', 0xD2)}, {note(0, E4, 0).fx('S', 0)}}, Field::kPeriod, 6, {1356, 1356, 1356, 1356}},
      {"S00 after a D2 parameter restarts the note on its tick",
       {{Ev(c4).fx('H', 0xD2)}, {note(0, E4, 0).fx('S', 0)}}, Field::kTrigger, 6, {2, 0, 2, 0}},
      {"S25 changes the notes that follow", {{Ev(c4)}, {at(0).fx('S', 0x25)}, {note(0, C4, 0)}}, Field::kPeriod, 6,
       {1712, 1712, 1712, 1712, 1712, 1712, 1752}},
      {"A03 shortens the current row", {{Ev(c4).fx('A', 0x03)}, {}, {}}, Field::kRowTick, 0, {1, 0, 0, 1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    // Plays just as many ticks as the case needs: 6 skipped and 7 expected values make 13.
    std::vector<TickState> trace = trace_ticks(simple_module(c.rows), 0, c.from_tick + static_cast<int>(c.expected.size()));
    std::vector<int> got;
    for (std::size_t i = static_cast<std::size_t>(c.from_tick); i < trace.size(); ++i) got.push_back(field_of(trace[i], c.field));
    // Whole vectors are compared, so a trace of the wrong length fails too. EXPECT lets the
    // remaining cases run after a failure, and the name tells which one it was.
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// H5F steps the position by 5 through both halves of the wave: up to 31 the
// pitch swings one way, from 32 to 63 the other. Each position's swing is the
// table value times the depth, over 32.
TEST(Effects, VibratoSwingsOneWayUpToPosition31AndTheOtherFrom32) {
  // Eight rows give 40 steps of 5, enough to pass every position looked for below. The position
  // wraps at 64: the 13th step goes from 60 to 65, which is 1, and 61 comes last of the five, at
  // step 25.
  std::vector<Row> rows(8, Row{at(0).fx('H', 0x5F)});
  rows[0] = {note(0, C4, 1).fx('H', 0x5F)};
  std::vector<TickState> trace = trace_ticks(simple_module(rows), 0, 48);
  struct Case {
    int position, swing;
  };
  // Positions 31 and 36 are neighbouring steps on either side of the change of sign, and 1 follows
  // a wrap, where the swing is positive again.
  for (Case c : {Case{26, 66}, Case{31, 11}, Case{36, -45}, Case{61, -34}, Case{1, 11}}) {
    SCOPED_TRACE(::testing::Message() << "position " << c.position);
    auto at_position = std::find_if(trace.begin() + 1, trace.end(),
                                    [&c](const TickState& s) { return s.vibrato_position == c.position; });
    // ASSERT leaves the test here when the position never came up, because the next line
    // dereferences the iterator.
    ASSERT_NE(at_position, trace.end());
    // The swing is added to the unchanged period before the conversion: position 36 expects the
    // frequency of 1712 - 45 = 1667.
    EXPECT_EQ(at_position->frequency_control, ptf(1712 + c.swing));
  }
}

}  // namespace
}  // namespace player_test
