// Stores into the real card, as batches and one at a time, through the fast
// way of each write layout and through the card's whole write path: the
// planes, the clock and the frame drawn while they are made are the same.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "tests/platform/support/store_batches.h"
#include "tests/platform/vga/vga_fixture.h"

namespace vga_test {
namespace {

using Pairs = std::initializer_list<std::pair<std::uint8_t, std::uint8_t>>;

using Kind = pc::testing::BatchKind;
// What this test's batches store.
constexpr pc::testing::BatchValues kValues{.seed = 99, .fill = 0x3C, .list_shift = 18, .list_bits = 14};

// One layout and the batch tried in it. The test applies the members in order: `mode` sets the
// card up, then the register pairs change parts of that setup, then the batch is stored.
struct Case {
  const char* name;
  // A plain function pointer, so the fixture's mode setters and the two small wrappers below can
  // stand in the same table.
  void (*mode)(VgaMachine&);
  // Index and value pairs for ports 3C4h and 3CEh; an empty list leaves what the mode set. The
  // lists do not own their elements: those live as long as the table in the test, so a Case must
  // not be kept beyond it.
  Pairs sequencer, graphics;
  pc::testing::StoreBatch batch;
};

void mode13(VgaMachine& pc) { pc.set_mode(0x13); }
// Does nothing, because a newly built machine is already in text mode; it fills the `mode` slot,
// which is called for every case.
void text(VgaMachine&) {}  // mode 03h, as from power-on

// Each case runs on four machines that differ only in whether the fast ways are on and whether the
// stores come as a batch. The machine with neither is the reference, and the other three must
// agree with it in clock, plane contents and picture.
TEST(StoreBatches, MatchStoreByStoreInPlanesTimeAndFramesInEveryLayout) {
  // Four equal bytes, so the order of the bytes within the doubleword makes no difference to what
  // memory holds afterwards.
  constexpr std::uint32_t kByteDword = 0x5A5A5A5A;
  // A batch reads as kind, segment, offset, step and count, then for `twice` the distance to the
  // second store. Steps and distances are 16-bit and wrap, so FFFFh goes back one byte and FFC0h
  // goes back 64. In the one-plane column from F040h with step 64, store 63 (counting from 0)
  // reaches F040h + FC0h = 10000h, which wraps to 0, and the remaining stores go on from there.
  const Case cases[] = {
      {"chain-4 rows over many scan lines", mode13, {}, {}, {Kind::run, 0xA000, 0x0000, 1, 20000}},
      {"chain-4 row from an odd offset, wrapping at 64 KB", mode13, {}, {}, {Kind::run, 0xA000, 0xFFE3, 1, 61}},
      {"chain-4 row, two planes", mode13, {{0x02, 0x05}}, {}, {Kind::run, 0xA000, 0x0100, 1, 300}},
      {"chain-4 columns, two planes", mode13, {{0x02, 0x05}}, {}, {Kind::run, 0xA000, 0x0007, 320, 3000}},
      {"chain-4 column in plane 2 of planes 0 and 2, wrapping at 64 KB", mode13, {{0x02, 0x05}}, {},
       {Kind::run, 0xA000, 0x0002, 320, 250}},
      {"chain-4 column in plane 3, which is off", mode13, {{0x02, 0x05}}, {}, {Kind::run, 0xA000, 0x0003, 320, 90}},
      {"chain-4, every store at one byte", mode13, {}, {}, {Kind::run, 0xA000, 0x1234, 0, 23}},
      {"unchained columns wrapping at 64 KB", set_mode_320x240, {}, {}, {Kind::fill, 0xA000, 0x0013, 80, 9000}},
      {"unchained, planes 1 and 3, right to left", set_mode_320x240, {{0x02, 0x0A}}, {},
       {Kind::run, 0xA000, 0x0010, 0xFFFF, 40}},
      {"unchained row whose last store lands on plane offset 10000h, wrapping to 0", set_mode_320x240, {}, {},
       {Kind::run, 0xA000, 0xFFF0, 1, 17}},
      {"unchained row in one plane whose last store lands on plane offset 10000h", set_mode_320x240, {{0x02, 0x08}}, {},
       {Kind::fill, 0xA000, 0xFFF0, 1, 17}},
      {"unchained column in one plane, wrapping at 64 KB", set_mode_320x240, {{0x02, 0x04}}, {},
       {Kind::run, 0xA000, 0xF040, 64, 300}},
      {"unchained column upwards in one plane, wrapping below 0", set_mode_320x240, {{0x02, 0x01}}, {},
       {Kind::run, 0xA000, 0x0100, 0xFFC0, 200}},
      {"unchained row in one plane, right to left, wrapping below 0", set_mode_320x240, {{0x02, 0x02}}, {},
       {Kind::fill, 0xA000, 0x0008, 0xFFFF, 41}},
      {"unchained, no plane written", set_mode_320x240, {{0x02, 0x00}}, {}, {Kind::fill, 0xA000, 0x0300, 1, 70}},
      {"unchained, a run from a segment further up the window", set_mode_320x240, {}, {},
       {Kind::run, 0xA3C0, 0x0F00, 1, 400}},
      {"unchained, one plane, a list", set_mode_320x240, {{0x02, 0x04}}, {}, {Kind::list, 0xA000, 0x1000, 0, 12000}},
      {"chain-4, planes 1 and 2, a list", mode13, {{0x02, 0x06}}, {}, {Kind::list, 0xA000, 0x4000, 0, 200}},
      {"unchained, a list from a segment further up the window", set_mode_320x240, {}, {},
       {Kind::list, 0xA400, 0x2000, 0, 200}},
      {"unchained, a list wrapping at 64 KB in a segment inside a 128 KB window", set_mode_320x240, {}, {{0x06, 0x01}},
       {Kind::list, 0xA400, 0xFE00, 0, 200}},
      {"unchained, a list whose first store lands on base + offset 10000h, most of the rest past it", set_mode_320x240,
       {}, {}, {Kind::list, 0xA000, 0xEE70, 0, 200}},
      {"chain-4 in the B8000h window, a row right to left from the first byte past it", mode13, {}, {{0x06, 0x0D}},
       {Kind::run, 0xB800, 0x8000, 0xFFFF, 40}},
      {"chain-4 doublewords", mode13, {}, {}, {Kind::dwords, 0xA000, 0x0100, 4, 100}},
      {"chain-4 doublewords from an odd offset, two planes", mode13, {{0x02, 0x06}}, {},
       {Kind::dwords, 0xA000, 0x0102, 4, 100}},
      {"chain-4 doublewords wrapping at 64 KB from a segment inside a 128 KB window", mode13, {}, {{0x06, 0x01}},
       {Kind::dwords, 0xA100, 0xE000, 4, 0x600}},
      {"chain-4, three doublewords of one byte", mode13, {}, {}, {Kind::dwords, 0xA000, 0x0302, 4, 3, 0, kByteDword}},
      {"unchained doublewords", set_mode_320x240, {}, {}, {Kind::dwords, 0xA000, 0x0400, 4, 100}},
      {"unchained doublewords wrapping at 64 KB", set_mode_320x240, {}, {}, {Kind::dwords, 0xA000, 0xFF00, 4, 100}},
      {"unchained, three doublewords of four bytes", set_mode_320x240, {}, {}, {Kind::dwords, 0xA000, 0x0101, 4, 3}},
      {"unchained doublewords, one plane", set_mode_320x240, {{0x02, 0x04}}, {},
       {Kind::dwords, 0xA000, 0x0000, 4, 100}},
      {"unchained, three doublewords of one byte", set_mode_320x240, {}, {},
       {Kind::dwords, 0xA000, 0x0101, 4, 3, 0, kByteDword}},
      {"unchained, two doublewords of one byte wrapping at 64 KB", set_mode_320x240, {}, {},
       {Kind::dwords, 0xA000, 0xFFFC, 4, 2, 0, kByteDword}},
      {"unchained, three doublewords of one byte wrapping in a segment inside a 128 KB window", set_mode_320x240, {},
       {{0x06, 0x01}}, {Kind::dwords, 0xA100, 0xEFF8, 4, 3, 0, kByteDword}},
      {"unchained, three doublewords of one byte, two planes", set_mode_320x240, {{0x02, 0x06}}, {},
       {Kind::dwords, 0xA000, 0x0301, 4, 3, 0, kByteDword}},
      {"a row twice, unchained, over many scan lines", set_mode_320x240, {}, {},
       {Kind::twice, 0xA000, 0x1000, 1, 6000, 80}},
      {"a row twice, unchained, one plane", set_mode_320x240, {{0x02, 0x04}}, {},
       {Kind::twice, 0xA000, 0x0000, 1, 200, 64}},
      {"a row twice, unchained, the second row wrapping at 64 KB", set_mode_320x240, {}, {},
       {Kind::twice, 0xA000, 0xFF80, 1, 256, 0x0040}},
      {"a row twice, unchained, the second row ending exactly at the 64 KB wrap", set_mode_320x240, {}, {},
       {Kind::twice, 0xA000, 0xFF00, 1, 256, 0x0081}},
      {"a row twice, unchained, each second store overwritten by the next first one", set_mode_320x240, {{0x02, 0x0D}},
       {}, {Kind::twice, 0xA000, 0x0100, 1, 98, 1}},
      {"a row twice, unchained, every plane, the second store 1 byte on", set_mode_320x240, {}, {},
       {Kind::twice, 0xA000, 0x0100, 1, 98, 1}},
      {"a row twice, unchained, every plane, the second store 2 bytes on", set_mode_320x240, {}, {},
       {Kind::twice, 0xA000, 0x0100, 1, 98, 2}},
      {"a row twice, unchained, every plane, the second store 3 bytes on", set_mode_320x240, {}, {},
       {Kind::twice, 0xA000, 0x0100, 1, 98, 3}},
      {"a column twice, right to left, unchained planes 0 and 1", set_mode_320x240, {{0x02, 0x03}}, {},
       {Kind::twice, 0xA000, 0x8000, 0xFEC0, 180, 80}},
      {"a row twice, chain-4, both rows wrapping at 64 KB", mode13, {}, {},
       {Kind::twice, 0xA000, 0xFFF0, 1, 120, 0x0100}},
      {"a row twice, chain-4, the second row above the first, below 0", mode13, {{0x02, 0x0B}}, {},
       {Kind::twice, 0xA000, 0x0020, 1, 160, 0xFFC0}},
      {"a row twice, chain-4, the second store of each overwritten by the next", mode13, {{0x02, 0x06}}, {},
       {Kind::twice, 0xA000, 0x0100, 1, 98, 1}},
      {"unchained with XOR: through the card", set_mode_320x240, {}, {{0x03, 0x18}},
       {Kind::run, 0xA000, 0x0100, 1, 6000}},
      {"unchained doublewords with XOR: through the card", set_mode_320x240, {}, {{0x03, 0x18}},
       {Kind::dwords, 0xA000, 0x0000, 4, 500}},
      {"chain-4 with a bit mask, a list: through the card", mode13, {}, {{0x08, 0x0F}},
       {Kind::list, 0xA000, 0x0000, 0, 2000}},
      {"odd/even text, a row twice: through the card", text, {}, {}, {Kind::twice, 0xB800, 0x0100, 1, 400, 160}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Worked out once per case, so all four machines receive identical addresses and values.
    const std::vector<pc::ByteStore> stores = pc::testing::stores_of(c.batch, kValues);
    // [fast][batch]: the fast ways or the card's path; a batch or one store at a time.
    VgaMachine ways[2][2];
    for (int fast = 0; fast < 2; ++fast)
      for (int batch = 0; batch < 2; ++batch) {
        VgaMachine& pc = ways[fast][batch];
        pc.vga.use_fast_stores(fast == 1);
        // The mode comes before the register writes because setting a mode programs these same
        // registers and would undo them.
        c.mode(pc);
        // Index 02h is the map mask, one bit per plane: 05h lets stores reach planes 0 and 2, and
        // 00h none.
        pc.write_indexed(0x3C4, c.sequencer);
        // Index 06h moves or widens the memory window, so it must be in place before the read
        // below and before the stores.
        pc.write_indexed(0x3CE, c.graphics);
        pc.m.read8(0xA000, 0x0097);  // latches for the write modes that use them
        // Brings every machine to the same point of a frame, so that the stores fall on the same
        // scan lines in all four.
        pc.next_frame();
        // The clock counts picoseconds, so this is 2.5 ms, roughly 78 scan lines. Starting while
        // lines are being drawn makes timing visible: a store made too early or too late can
        // change what a line shows even when memory ends up equal.
        pc.m.run_until(pc.m.now() + 2'500'000'000);  // into the display, mid-line
        if (batch == 1) pc::testing::store_as_batch(pc.m, c.batch, kValues, stores);
        else pc::testing::store_one_at_a_time(pc.m, c.batch, stores);
      }
    // A reference, not a copy: once the machines have run on to their next frame, `want` gives
    // that frame too.
    const VgaMachine& want = ways[0][0];
    for (int fast = 0; fast < 2; ++fast)
      for (int batch = 0; batch < 2; ++batch) {
        if (fast + batch == 0) continue;
        SCOPED_TRACE(testing::Message() << (fast ? "fast" : "through the card") << (batch ? ", a batch" : ", single"));
        VgaMachine& pc = ways[fast][batch];
        // Compared before any machine runs on, while the clock still shows just what the stores
        // cost.
        EXPECT_EQ(pc.m.now(), want.m.now());
        // Ends both loops at the first difference, so a bad case gives one failure instead of up
        // to 4 * 65536.
        bool same = true;
        // The offset counter is 32 bits wide because a 16-bit one would wrap to 0 and never reach
        // the limit 10000h.
        for (int p = 0; p < 4 && same; ++p)
          for (std::uint32_t o = 0; o < 0x10000 && same; ++o)
            same = pc.vga.plane_byte(p, static_cast<std::uint16_t>(o)) == want.vga.plane_byte(p, static_cast<std::uint16_t>(o));
        EXPECT_TRUE(same);
      }
    // The reference runs on as well, since its picture is needed next. This has to follow the
    // clock comparison, as it moves the time.
    for (auto& row : ways)
      for (VgaMachine& pc : row) pc.next_frame();
    // Compares whole pictures byte for byte. The reference is included and simply equals itself. A
    // mismatch prints only the label, not the pixel data.
    for (int fast = 0; fast < 2; ++fast)
      for (int batch = 0; batch < 2; ++batch)
        EXPECT_TRUE(ways[fast][batch].sink.last.rgb == want.sink.last.rgb)
            << (fast ? "fast" : "through the card") << (batch ? ", a batch" : ", single")
            << ": the frame drawn during the stores";
  }
}

}  // namespace
}  // namespace vga_test
