// Batches of byte stores into the real card: the planes, the clock and the
// frame drawn while they are made, exactly as one write8() at a time.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/platform/vga/vga_fixture.h"

namespace vga_test {
namespace {

TEST(StoreBatches, MatchStoreByStoreInPlanesTimeAndFrames) {
  enum class Kind { run, fill, list };
  struct Case {
    const char* name;
    std::function<void(VgaMachine&)> mode;
    std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> sequencer, graphics;
    Kind kind;
    std::uint16_t offset, stride;
    std::uint32_t count;
  };
  auto mode13 = [](VgaMachine& pc) { pc.set_mode(0x13); };
  const Case cases[] = {
      {"chain-4 rows over many scan lines", mode13, {}, {}, Kind::run, 0x0000, 1, 20000},
      {"chain-4 columns, two planes", mode13, {{0x02, 0x05}}, {}, Kind::run, 0x0007, 320, 3000},
      {"unchained columns wrapping at 64 KB", set_mode_320x240, {}, {}, Kind::fill, 0x0013, 80, 9000},
      {"unchained, one plane, a list", set_mode_320x240, {{0x02, 0x04}}, {}, Kind::list, 0x1000, 0, 12000},
      {"unchained with XOR: no shortcut", set_mode_320x240, {}, {{0x03, 0x18}}, Kind::run, 0x0100, 1, 6000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<pc::ByteStore> stores;
    std::uint32_t x = 99;
    for (std::uint32_t i = 0; i < c.count; ++i) {
      x = x * 1664525u + 1013904223u;
      const auto offset = static_cast<std::uint16_t>(c.kind == Kind::list ? c.offset + (x >> 18) : c.offset + i * c.stride);
      stores.push_back({offset, static_cast<std::uint8_t>(c.kind == Kind::fill ? 0x3C : x >> 24)});
    }
    std::vector<std::uint8_t> values;
    for (const pc::ByteStore& s : stores) values.push_back(s.value);

    VgaMachine batch, single;
    for (VgaMachine* pc : {&batch, &single}) {
      c.mode(*pc);
      pc->write_indexed(0x3C4, c.sequencer);
      pc->write_indexed(0x3CE, c.graphics);
      pc->next_frame();
      pc->m.run_until(pc->m.now() + 2'500'000'000);  // into the display, mid-line
    }
    if (c.kind == Kind::list) batch.m.write8_list(0xA000, stores.data(), c.count);
    else if (c.kind == Kind::fill) batch.m.fill8(0xA000, c.offset, 0x3C, c.count, c.stride);
    else batch.m.write8_run(0xA000, c.offset, values.data(), c.count, c.stride);
    for (const pc::ByteStore& s : stores) single.m.write8(0xA000, s.offset, s.value);

    EXPECT_EQ(batch.m.now(), single.m.now());
    bool same = true;
    for (int p = 0; p < 4 && same; ++p)
      for (std::uint32_t o = 0; o < 0x10000 && same; ++o)
        same = batch.vga.plane_byte(p, static_cast<std::uint16_t>(o)) == single.vga.plane_byte(p, static_cast<std::uint16_t>(o));
    EXPECT_TRUE(same);
    batch.next_frame();
    single.next_frame();
    EXPECT_EQ(batch.sink.last.rgb, single.sink.last.rgb) << "the frame drawn during the stores";
  }
}

}  // namespace
}  // namespace vga_test
