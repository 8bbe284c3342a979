/*
 * Serialises one small module with s3m::write_module, parses the bytes again with s3m_test::read
 * and compares the result with the module's fields and with fixed numbers. small_module supplies
 * the input to all three tests, so a change to it moves the expected counts, offsets and rows as
 * well. The first test covers header, orders and samples, the second the packed patterns, and the
 * third breaks one field at a time and expects std::invalid_argument.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "s3m/writer.h"
#include "s3m_reader.h"

namespace {

// Mixes the cases the writer has to tell apart: a looped sample, one without data and a long
// one-shot, and a pattern with events beside an empty one.
s3m::Module small_module() {
  s3m::Module m;
  m.title = "layout test";
  m.initial_speed = 5;
  m.initial_tempo = 133;
  m.orders = {1, 0, 1, 0xFF, 0xFF};
  s3m::Sample looped;
  looped.name = "looped";
  looped.data = {128, 200, 56, 128, 7};
  looped.loop = true;
  looped.loop_begin = 2;
  looped.volume = 40;
  looped.c4_speed = 22050;
  s3m::Sample empty;  // no data at all
  empty.name = "empty";
  s3m::Sample shot;
  shot.name = "one-shot";
  shot.data.assign(1000, 99);
  m.samples = {looped, empty, shot};
  m.patterns.resize(2);
  auto& rows = m.patterns[0].rows;
  // An event lists note, instrument, volume, effect and parameter. note_byte puts the octave in
  // the high four bits and the semitone in the low four: 48 is 4 * 12 + 0, so 40h, and 61 is 5 *
  // 12 + 1, so 51h.
  rows[0][0] = {s3m::note_byte(48), 1, s3m::kNoVolume, 0, 0};
  rows[0][7] = {s3m::kNoNote, 0, 33, 0, 0};
  rows[5][3] = {s3m::note_byte(61), 3, 64, s3m::effect('J'), 0x37};
  rows[63][31] = {s3m::kNoNote, 0, s3m::kNoVolume, s3m::effect('A'), 4};
  rows[10][2] = {s3m::kNoteOff, 0, s3m::kNoVolume, 0, 0};
  return m;
}

TEST(S3mWriter, HeaderTablesAndSampleHeadersFollowThePublishedLayout) {
  const s3m::Module m = small_module();
  const std::vector<uint8_t> bytes = s3m::write_module(m);
  const s3m_test::File f = s3m_test::read(bytes);

  EXPECT_EQ(f.title, "layout test");
  EXPECT_EQ(f.eof_byte, 0x1A);
  EXPECT_EQ(f.type, 16);
  EXPECT_EQ(f.tag, "SCRM");
  EXPECT_EQ(f.sample_format, 2);  // unsigned samples
  EXPECT_EQ(f.order_count, 5);
  EXPECT_EQ(f.sample_count, 3);
  EXPECT_EQ(f.pattern_count, 2);
  EXPECT_EQ(f.speed, 5);
  EXPECT_EQ(f.tempo, 133);
  EXPECT_EQ(f.global_volume, 64);
  EXPECT_EQ(f.orders, m.orders);
  EXPECT_EQ(bytes.size() % 16, 0u);

  // The 60h-byte header is followed by 5 order bytes, three 2-byte sample pointers and two 2-byte
  // pattern pointers, so a sample header cannot start before 96 + 15 = 111.
  for (uint32_t off : f.sample_offsets) EXPECT_GT(off, 0x60u + 5 + 6 + 4);
  for (const auto& s : f.samples) {
    EXPECT_EQ(s.type, 1);
    EXPECT_EQ(s.tag, "SCRS");
  }
  const auto& looped = f.samples[0];
  EXPECT_EQ(looped.length, 5u);
  EXPECT_EQ(looped.loop_begin, 2u);
  EXPECT_EQ(looped.loop_end, 5u);  // loops run to the end of the data
  EXPECT_EQ(looped.flags, 1);
  EXPECT_EQ(looped.volume, 40);
  EXPECT_EQ(looped.c4_speed, 22050u);
  EXPECT_EQ(looped.data, m.samples[0].data);
  EXPECT_EQ(looped.data_offset % 16, 0u);

  EXPECT_EQ(f.samples[1].data_offset, 0u);  // no data: parapointer 0
  EXPECT_EQ(f.samples[1].length, 0u);

  EXPECT_EQ(f.samples[2].flags, 0);
  EXPECT_EQ(f.samples[2].data, m.samples[2].data);
  EXPECT_EQ(f.samples[2].c4_speed, 8363u);
}

TEST(S3mWriter, PackedRowsReadBackEventByEvent) {
  const s3m::Module m = small_module();
  const s3m_test::File f = s3m_test::read(s3m::write_module(m));
  ASSERT_EQ(f.patterns.size(), 2u);
  // The reader checks that each length word counts itself and the rows.
  const auto& rows = f.patterns[0];
  // A row lists only the events present, so index 1 is channel 7; -1 marks a field absent from the
  // packed data.
  ASSERT_EQ(rows[0].size(), 2u);
  EXPECT_EQ(rows[0][0].channel, 0);
  EXPECT_EQ(rows[0][0].note, 0x40);
  EXPECT_EQ(rows[0][0].instrument, 1);
  EXPECT_EQ(rows[0][0].volume, -1);
  EXPECT_EQ(rows[0][0].command, -1);
  EXPECT_EQ(rows[0][1].channel, 7);
  EXPECT_EQ(rows[0][1].note, -1);
  EXPECT_EQ(rows[0][1].volume, 33);
  ASSERT_EQ(rows[5].size(), 1u);
  EXPECT_EQ(rows[5][0].note, 0x51);  // C#-5
  EXPECT_EQ(rows[5][0].instrument, 3);
  EXPECT_EQ(rows[5][0].volume, 64);
  EXPECT_EQ(rows[5][0].command, 10);
  EXPECT_EQ(rows[5][0].param, 0x37);
  ASSERT_EQ(rows[10].size(), 1u);
  EXPECT_EQ(rows[10][0].note, 0xFE);
  EXPECT_EQ(rows[10][0].instrument, 0);
  ASSERT_EQ(rows[63].size(), 1u);
  EXPECT_EQ(rows[63][0].channel, 31);
  EXPECT_EQ(rows[63][0].command, 1);
  EXPECT_EQ(rows[63][0].param, 4);
  for (int r : {1, 2, 62}) EXPECT_TRUE(rows[r].empty());
  // An empty pattern is 64 end-of-row bytes behind its length word.
  EXPECT_EQ(f.pattern_lengths[1], 66);
}

TEST(S3mWriter, RefusesWhatTheFormatCannotHold) {
  auto broken = [](auto change) {
    s3m::Module m = small_module();
    change(m);
    return m;
  };
  EXPECT_THROW(s3m::write_module(broken([](s3m::Module& m) { m.samples[0].volume = 65; })), std::invalid_argument);
  // The data has 5 bytes, so a loop from 5 to its end would be empty.
  EXPECT_THROW(s3m::write_module(broken([](s3m::Module& m) { m.samples[0].loop_begin = 5; })), std::invalid_argument);
  EXPECT_THROW(s3m::write_module(broken([](s3m::Module& m) { m.orders.assign(257, 0); })), std::invalid_argument);
  EXPECT_THROW(s3m::write_module(broken([](s3m::Module& m) { m.orders.clear(); })), std::invalid_argument);
  // The unchanged module passes, which ties each throw above to the one field it changes.
  EXPECT_NO_THROW(s3m::write_module(small_module()));
}

}  // namespace
