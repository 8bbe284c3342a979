// The loader: what lands in the tables, the pattern block and sample memory,
// and the DOS calls that take it there.
#include <gtest/gtest.h>

#include "player/data_layout.h"
#include "tests/player/rig.h"

namespace player_test {
namespace {

std::vector<std::uint8_t> bytes_of(std::size_t n, std::uint8_t seed) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(seed + i * 7);
  return v;
}

std::uint32_t record_dword(Rig& rig, int instrument, int at) {
  const std::uint8_t* r = rig.machine.ram(rig.player.data_segment(),
                                          static_cast<std::uint16_t>(player::layout::kInstrumentRecords + 80 * instrument + at));
  return r[0] | (r[1] << 8) | (r[2] << 16) | (std::uint32_t{r[3]} << 24);
}

TEST(Loader, SamplesGoBackToBackWithACopyOfTheirFirstByte) {
  ModuleSpec desc = simple_module({});
  desc.instruments.clear();
  InstrumentSpec first, empty, third;
  first.data = bytes_of(1000, 3);
  empty.length = 700;                   // a length, but no data (parapointer 0)
  empty.tracker_address = 0x00ABCDEF;   // kept as the file has it
  third.data = bytes_of(500, 90);
  desc.instruments = {first, empty, third};
  Rig rig;
  rig.load(desc);

  EXPECT_EQ(rig.player.dram_next_address(), 1502u);
  for (std::size_t i = 0; i < 1000; ++i) ASSERT_EQ(rig.card.dram[i], static_cast<std::uint8_t>(first.data[i] + 0x80));
  EXPECT_EQ(rig.card.dram[1000], static_cast<std::uint8_t>(first.data[0] + 0x80));
  for (std::size_t i = 0; i < 500; ++i)
    ASSERT_EQ(rig.card.dram[1001 + i], static_cast<std::uint8_t>(third.data[i] + 0x80));
  EXPECT_EQ(rig.card.dram[1501], static_cast<std::uint8_t>(third.data[0] + 0x80));
  EXPECT_FALSE(rig.card.dram_written[1502]);

  struct Case { int instrument; std::uint32_t address, length; };
  for (Case c : {Case{0, 0, 999}, {1, 0x00ABCDEF, 700}, {2, 1001, 499}}) {
    EXPECT_EQ(record_dword(rig, c.instrument, 0x2C), c.address) << c.instrument;
    EXPECT_EQ(record_dword(rig, c.instrument, 0x10), c.length) << c.instrument;
  }
}

TEST(Loader, EachSampleByteTakesFivePortWrites) {
  ModuleSpec desc = simple_module({});
  desc.instruments[0].data = {0x10, 0x20};
  Rig rig;
  rig.load(desc);
  std::vector<std::pair<std::uint16_t, std::uint16_t>> dram_part;
  bool in_upload = false;
  for (const PortAccess& p : rig.card.ports) {
    if (p.port == 0x323 && p.value == 0x43) in_upload = true;
    if (in_upload) dram_part.emplace_back(p.port, p.value);
  }
  EXPECT_EQ(dram_part, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{
                           {0x323, 0x43}, {0x324, 0}, {0x323, 0x44}, {0x325, 0}, {0x327, 0x90},
                           {0x323, 0x43}, {0x324, 1}, {0x323, 0x44}, {0x325, 0}, {0x327, 0xA0},
                           {0x323, 0x43}, {0x324, 2}, {0x323, 0x44}, {0x325, 0}, {0x327, 0x90}}));
}

TEST(Loader, PatternsLieBackToBackInTheirBlock) {
  ModuleSpec desc = simple_module({});
  desc.patterns.clear();
  for (std::uint16_t length : {300, 200, 100}) {
    std::vector<std::uint8_t> raw(length, 0);
    for (std::size_t i = 64; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(length / 100);
    desc.patterns.push_back(PatternSpec{{}, raw, length});
  }
  Rig rig;
  rig.load(desc);
  EXPECT_EQ(rig.player.pattern_count(), 3);
  const std::uint32_t offsets[] = {0, 300, 500, 600};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(rig.player.pattern_offset(k), offsets[k]);
  const std::uint8_t* block = rig.machine.ram(rig.player.pattern_segment(), 0);
  EXPECT_EQ(block[299], 3);
  EXPECT_EQ(block[300], 0);  // pattern 1 starts with its rows
  EXPECT_EQ(block[499], 2);
  EXPECT_EQ(block[599], 1);
}

// A pattern that ends exactly at the block's last byte is loaded and played
// to its last row; one byte more and it is left empty.
TEST(Loader, APatternEndingExactlyAtTheEndOfItsBlockIsLoaded) {
  std::vector<Row> rows(64);
  rows[63] = {note(0, C4, 1)};
  const std::vector<std::uint8_t> packed = pack_rows(rows);
  const std::uint32_t second = static_cast<std::uint32_t>(packed.size()) + 2;  // its length word
  struct Case {
    std::uint32_t over;  // bytes beyond the block
    bool loaded;
  };
  for (Case c : {Case{0, true}, Case{1, false}}) {
    SCOPED_TRACE(::testing::Message() << c.over << " bytes over");
    ModuleSpec desc = simple_module({});
    const std::uint32_t first = player::layout::kPatternBytes - second + c.over;
    desc.patterns = {PatternSpec{{}, std::vector<std::uint8_t>(first - 2, 0), {}}, PatternSpec{rows, {}, {}}};
    desc.orders = {1, 0xFF, 0xFF};
    Rig rig;
    rig.load(desc);
    EXPECT_EQ(rig.player.pattern_offset(1), first);
    EXPECT_EQ(rig.player.pattern_offset(2), c.loaded ? player::layout::kPatternBytes : first);
    if (c.loaded) {
      const std::uint8_t* block = rig.machine.ram(rig.player.pattern_segment(), 0);
      EXPECT_EQ(std::vector<std::uint8_t>(block + first, block + first + packed.size()), packed);
    }
    // Row 63's row tick is tick 378: its note plays only from a loaded pattern.
    std::vector<TickState> ticks = trace_ticks(desc, 0, 379);
    EXPECT_EQ(ticks[377].period, 0);
    EXPECT_EQ(ticks[378].period, c.loaded ? 1712 : 0);
  }
}

TEST(Loader, DosCallsInOrder) {
  ModuleSpec desc = simple_module({{note(0, C4, 1)}});
  InstrumentSpec no_data, zero_length;
  zero_length.data_pointer = 0x30;  // data there, but a length of 0
  zero_length.length = 0;
  desc.instruments.push_back(no_data);
  desc.instruments.push_back(zero_length);
  Built built = build(desc);
  Rig rig;
  rig.load(built.bytes);
  std::uint16_t packed = static_cast<std::uint16_t>(built.bytes[built.pattern_at[0]] | (built.bytes[built.pattern_at[0] + 1] << 8));
  struct Expect { std::uint8_t ah; std::uint16_t cx_or_bx; };
  std::vector<Expect> expected = {
      {0x48, player::layout::kDataParagraphs},  // the player's own data (player_init)
      {0x3D, 0},   {0x3F, 96}, {0x3F, 3}, {0x3F, 6}, {0x3F, 2},  // header, orders, three words, one word
      {0x42, 0},   {0x3F, 80}, {0x42, 0}, {0x3F, 80}, {0x42, 0}, {0x3F, 80},  // the three sample headers
      {0x48, 0x1000},                                            // pattern_segment
      {0x42, 0},   {0x3F, 2},  {0x3F, packed},                   // pattern 0
      {0x48, 0xFA0},                                             // sample_buffer
      {0x42, 0},   {0x3F, 256},                                  // instrument 1's data; instrument 2 has none
      {0x42, 0},                                                 // instrument 3: sought, nothing to read
      {0x49, 0},   {0x3E, 0},
  };
  ASSERT_EQ(rig.dos.calls.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const FakeDos::Call& c = rig.dos.calls[i];
    EXPECT_EQ(c.ah, expected[i].ah) << i;
    if (c.ah == 0x3F) {
      EXPECT_EQ(c.cx, expected[i].cx_or_bx) << i;
    }
    if (c.ah == 0x48) {
      EXPECT_EQ(c.bx, expected[i].cx_or_bx) << i;
    }
  }
  // The sample buffer is freed, the pattern block is kept.
  ASSERT_EQ(rig.dos.blocks.size(), 3u);
  EXPECT_FALSE(rig.dos.blocks[1].freed);
  EXPECT_TRUE(rig.dos.blocks[2].freed);
  EXPECT_EQ(rig.dos.open_handles(), 0);
  EXPECT_TRUE(rig.dos.violations.empty());
}

TEST(Loader, HeaderValues) {
  struct Case { std::uint8_t speed, tempo; std::uint16_t song_speed; std::uint32_t tick_step; };
  for (Case c : {Case{6, 125, 6, 32768}, {3, 20, 3, 0},  // a tempo below 32 leaves the step 0
                 Case{0, 150, 1, 39321}}) {              // speed 0 would never end a row: 1
    Rig rig;
    rig.load(simple_module({}, c.speed, c.tempo));
    EXPECT_EQ(rig.player.song().song_speed, c.song_speed);
    EXPECT_EQ(rig.player.song().tick_countdown, c.song_speed);
    EXPECT_EQ(rig.player.song().tick_step, c.tick_step);
    // The header's order count is kept minus 1.
    const std::uint8_t* h = rig.machine.ram(rig.player.data_segment(), 0x20);
    EXPECT_EQ(h[0] | (h[1] << 8), 2);
  }
}

}  // namespace
}  // namespace player_test
