// The score tools: phrase notation, step lines, the timeline's patterns.
#include <gtest/gtest.h>

#include <stdexcept>

#include "music/chords.h"
#include "music/phrase.h"
#include "music/timeline.h"
#include "s3m/module.h"

namespace {

std::vector<s3m::Sample> one_sample() {
  s3m::Sample s;
  s.data.assign(64, 128);
  s.volume = 50;
  return {s};
}

// The 12 is a transpose in semitones: pitch 48, written C4, comes out as note_byte(60).
const music::Instrument kLead{1, 12, 8363};

TEST(Phrase, TokensBecomeNotesSlidesHoldsFadesAndCuts) {
  music::Timeline tl(4);
  music::PhraseStyle st;
  st.volume = 40;
  st.accent = 60;
  st.vibrato = 0x42;
  st.slide = 0x10;
  // Each token fills one row and the bar line none, so the ten tokens take rows 0 to 9: C4 on 0,
  // its hold on 1, the slide to E4 on 2 and 3, an empty row 4, the accented D4 on 5, a fade on 6,
  // a cut on 7 and explicit effects on 8 and 9.
  const int rows = music::write_phrase(tl, 0, 2, kLead, "C4 - | ~E4 - . D4! = ^ G4:J37 .:D08", st);
  EXPECT_EQ(rows, 10);
  EXPECT_EQ(tl.at(0, 2).note, s3m::note_byte(60));  // transposed by the instrument
  EXPECT_EQ(tl.at(0, 2).instrument, 1);
  EXPECT_EQ(tl.at(0, 2).volume, 40);
  // A hold after a plain note carries the style's vibrato.
  EXPECT_EQ(tl.at(1, 2).command, s3m::effect('H'));
  EXPECT_EQ(tl.at(1, 2).param, 0x42);
  // A slide: the new note without instrument (keeps the volume), with G.
  EXPECT_EQ(tl.at(2, 2).note, s3m::note_byte(64));
  EXPECT_EQ(tl.at(2, 2).instrument, 0);
  EXPECT_EQ(tl.at(2, 2).command, s3m::effect('G'));
  EXPECT_EQ(tl.at(2, 2).param, 0x10);
  // Holding a slide goes on sliding: G with 0 reuses the slide's speed.
  EXPECT_EQ(tl.at(3, 2).command, s3m::effect('G'));
  EXPECT_EQ(tl.at(3, 2).param, 0);
  EXPECT_TRUE(tl.at(4, 2).empty());
  EXPECT_EQ(tl.at(5, 2).volume, 60);
  EXPECT_EQ(tl.at(6, 2).command, s3m::effect('D'));
  EXPECT_EQ(tl.at(7, 2).volume, 0);
  EXPECT_EQ(tl.at(8, 2).command, s3m::effect('J'));
  EXPECT_EQ(tl.at(8, 2).param, 0x37);
  EXPECT_EQ(tl.at(9, 2).param, 0x08);

  EXPECT_THROW(music::write_phrase(tl, 0, 0, kLead, "H4", st), std::invalid_argument);
  EXPECT_THROW(music::write_phrase(tl, 0, 0, kLead, "C4:J3", st), std::invalid_argument);
}

TEST(Phrase, VibratoDepthFollowsThePeriodSoHighNotesDoNotWobbleMore) {
  // The player's depth is in period units; an octave up halves the period,
  // so the same number of cents needs half the depth.
  music::Timeline tl(4);
  music::PhraseStyle st;
  st.vibrato_cents = 40;
  st.vibrato_speed = 5;
  music::write_phrase(tl, 0, 0, kLead, "C3 -", st);
  music::write_phrase(tl, 0, 1, kLead, "C4 -", st);
  const int low = tl.at(1, 0).param & 0x0F, high = tl.at(1, 1).param & 0x0F;
  EXPECT_EQ(tl.at(1, 0).param >> 4, 5);
  // Rounding to whole depth units can shift the result by one: with a high depth of 3, the low one
  // may be 5 to 7.
  EXPECT_GE(low, 2 * high - 1);
  EXPECT_LE(low, 2 * high + 1);
  EXPECT_GE(high, 1);
}

TEST(Steps, EachCharacterIsARowOfItsHit) {
  music::Timeline tl(4);
  const music::Kit kit = {{'x', {kLead, 30}}, {'r', {kLead, 20, 60, 'Q', 0x03}}};
  // Rows 16 to 20 hold x, two rests, r and x; the spaces and the bar take no row, so the result is
  // 5.
  EXPECT_EQ(music::write_steps(tl, 16, 0, kit, "x..r | x"), 5);
  EXPECT_EQ(tl.at(16, 0).volume, 30);
  EXPECT_EQ(tl.at(19, 0).command, s3m::effect('Q'));
  EXPECT_EQ(tl.at(20, 0).instrument, 1);
  // A later line's hit replaces the event, effect included.
  EXPECT_EQ(music::write_steps(tl, 19, 0, kit, "x"), 1);
  EXPECT_EQ(tl.at(19, 0).command, 0);
  EXPECT_EQ(tl.at(19, 0).volume, 30);
  EXPECT_THROW(music::write_steps(tl, 0, 0, kit, "y"), std::invalid_argument);
}

TEST(Chords, NamesGiveRootAndIntervals) {
  // The root counts semitones above C: A is 9, B flat 10, F sharp 6.
  EXPECT_EQ(music::parse_chord("Am7").root, 9);
  EXPECT_EQ(music::parse_chord("Am7").intervals, (std::vector<int>{0, 3, 7, 10}));
  EXPECT_EQ(music::parse_chord("Bbmaj9").root, 10);
  EXPECT_EQ(music::parse_chord("F#m7").root, 6);
  EXPECT_EQ(music::parse_chord("E").intervals, (std::vector<int>{0, 4, 7}));
  EXPECT_THROW(music::parse_chord("Cwhat"), std::invalid_argument);
}

TEST(Timeline, BuildSharesRepeatedPatternsAndPadsTheOrderList) {
  music::Timeline tl(12);  // three patterns of four bars
  tl.note(0, 0, kLead, 48);
  tl.note(128, 0, kLead, 48);  // pattern 2 repeats pattern 0
  tl.note(64, 3, kLead, 50);
  const s3m::Module m = tl.build("t", 6, 125, one_sample());
  // Rows 0 and 128 are both the first row of their patterns, so the third pattern equals the first
  // and the order list names 0 again.
  EXPECT_EQ(m.patterns.size(), 2u);
  EXPECT_EQ(m.orders, (std::vector<uint8_t>{0, 1, 0, 0xFF, 0xFF}));
}

TEST(Timeline, GlobalEffectsTakeAFreeChannelAndNeverReplaceAnEffect) {
  music::Timeline tl(4);
  // With a note in each channel of row 5, the global effect has to share a cell with one; H
  // already holds channel 7, so A goes to channel 6.
  for (int c = 0; c < music::kChannels; ++c) tl.note(5, c, kLead, 48);
  tl.effect(5, 7, 'H', 0x42);
  tl.effect(6, 7, 'J', 0x37);  // a pitch effect running on channel 7 ...
  tl.global(5, 'A', 3);
  tl.global(7, 'T', 140);  // ... so row 7 avoids channel 7
  const s3m::Module m = tl.build("t", 6, 125, one_sample());
  const auto& row5 = m.patterns[0].rows[5];
  EXPECT_EQ(row5[7].command, s3m::effect('H'));
  EXPECT_EQ(row5[6].command, s3m::effect('A'));
  EXPECT_EQ(row5[6].note, s3m::note_byte(60));  // its note kept
  EXPECT_TRUE(m.patterns[0].rows[7][7].empty());
  EXPECT_EQ(m.patterns[0].rows[7][6].command, s3m::effect('T'));

  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < music::kChannels; ++c) tl.effect(r, c, 'D', 0x01);
  tl.global(9, 'A', 4);
  // Global effects are placed during build, so the lack of a cell without an effect shows up here
  // and not in tl.global.
  EXPECT_THROW(tl.build("t", 6, 125, one_sample()), std::logic_error);
}

TEST(Timeline, EchoCopiesQuieterAndLaterThenFallsSilent) {
  music::Timeline tl(4);
  tl.note(0, 4, kLead, 48, 40);
  tl.effect(2, 4, 'D', 0x04);
  // The copy goes from channel 4 to channel 5, 3 rows later at half the volume: row 0 at 40
  // becomes row 3 at 20, and the D on row 2 moves to row 5.
  tl.echo(4, 5, 3, 0.5, 0, 15);
  EXPECT_EQ(tl.at(3, 5).note, s3m::note_byte(60));
  EXPECT_EQ(tl.at(3, 5).volume, 20);
  EXPECT_EQ(tl.at(5, 5).command, s3m::effect('D'));
  EXPECT_EQ(tl.at(19, 5).volume, 0);
}

TEST(Timeline, LevelAndFadersScaleVolumesIncludingDefaults) {
  music::Timeline tl(4);
  tl.note(0, 0, kLead, 48);      // default volume 50
  tl.note(1, 1, kLead, 48, 40);  // explicit
  tl.set_channel_gain(1, 0.5);
  tl.set_channel_gain(0, 0.5);
  // The level scales the sample default, 50 * 0.8 = 40. Other channels may play the same sample,
  // so channel 0's fader cannot go into it: the note gets an explicit 40 * 0.5 = 20. On channel 1
  // both factors meet the written volume, 40 * 0.8 * 0.5 = 16.
  const s3m::Module m = tl.build("t", 6, 125, one_sample(), 0.8);
  EXPECT_EQ(m.samples[0].volume, 40);
  EXPECT_EQ(m.patterns[0].rows[0][0].volume, 20);
  EXPECT_EQ(m.patterns[0].rows[1][1].volume, 16);
}

}  // namespace
