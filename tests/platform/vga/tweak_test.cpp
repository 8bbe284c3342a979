// The three tweaks of mode 13h, applied through the ports as the programs do.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/platform/vga/register_dump.h"

namespace vga_test {
namespace {

struct Tweak {
  const char* name;
  std::function<void(VgaMachine&)> set;
  // Laid over a dump of mode 13h by index, so the order does not matter here and a CRTC register
  // left out must keep its mode 13h value.
  std::vector<std::pair<std::uint8_t, std::uint8_t>> crtc_changes;  // against mode 13h
};
void PrintTo(const Tweak& t, std::ostream* os) { *os << t.name; }

class TweakTest : public ::testing::TestWithParam<Tweak> {};

TEST_P(TweakTest, LeavesMode13hRegistersWithItsCrtcValuesUnchainedAndTheNewClock) {
  const Tweak& t = GetParam();
  VgaMachine pc;
  pc.set_mode(0x13);
  RegisterDump want = dump_registers(pc);
  // Against mode 13h's 63h this changes only bit 7, a sync polarity; clock select bits 2-3 stay 0.
  // Sequencer 04h = 06h has bit 3 clear, which turns chain-4 off.
  want.misc = 0xE3;
  want.sequencer[4] = 0x06;
  for (auto [index, value] : t.crtc_changes) want.crtc[index] = value;
  t.set(pc);
  EXPECT_EQ(dump_registers(pc), want);
}

// The values repeat those in the fixture's setters, so a change there has to be made here too.
// Register 13h of mode_256x240 is written after tweak_mode13() returns, but the dump sees only the
// final state.
INSTANTIATE_TEST_SUITE_P(
    Modes, TweakTest,
    ::testing::Values(
        Tweak{"mode_320x162", set_mode_320x162,
              {{0x06, 0x40}, {0x07, 0x3E}, {0x09, 0x42}, {0x10, 0xFF}, {0x11, 0xFE}, {0x12, 0xFF}, {0x14, 0x00},
               {0x15, 0xE7}, {0x16, 0x31}, {0x17, 0xE3}}},
        Tweak{"mode_256x240", set_mode_256x240,
              {{0x00, 0x5F}, {0x01, 0x3F}, {0x02, 0x42}, {0x03, 0x9F}, {0x04, 0x4C}, {0x05, 0x00}, {0x06, 0x0D},
               {0x07, 0x3E}, {0x09, 0x41}, {0x10, 0xEA}, {0x11, 0xAC}, {0x12, 0xDF}, {0x13, 0x20}, {0x14, 0x00},
               {0x15, 0xE7}, {0x16, 0x06}, {0x17, 0xE3}}},
        Tweak{"mode_320x240", set_mode_320x240,
              {{0x06, 0x40}, {0x07, 0x3E}, {0x09, 0x01}, {0x10, 0xFF}, {0x11, 0xFE}, {0x12, 0xFF}, {0x14, 0x00},
               {0x15, 0xE7}, {0x16, 0x23}, {0x17, 0xE3}, {0x18, 0xE0}}}),
    [](const ::testing::TestParamInfo<Tweak>& info) { return std::string(info.param.name); });

TEST(Tweak, WithoutLiftingTheProtectionTheHorizontalRegistersStay) {
  VgaMachine pc;
  pc.set_mode(0x13);
  // Bit 7 of register 11h still guards 00h-07h, all but bit 4 of 07h. 2Eh has that bit clear, so
  // 1Fh turns into 0Fh; 12h lies outside the guarded range and takes DFh.
  pc.write_indexed(0x3D4, {{0x00, 0x5F}, {0x01, 0x3F}, {0x06, 0x0D}, {0x07, 0x2E}, {0x12, 0xDF}});
  EXPECT_EQ(pc.read_indexed(0x3D4, 0x01), 0x4F);
  EXPECT_EQ(pc.read_indexed(0x3D4, 0x06), 0xBF);
  EXPECT_EQ(pc.read_indexed(0x3D4, 0x07), 0x0F) << "only line compare bit 8 got through";
  EXPECT_EQ(pc.read_indexed(0x3D4, 0x12), 0xDF);
  pc.next_frame();
  // The first frame delivered may have begun before the writes, so the second is checked.
  pc.next_frame();
  EXPECT_EQ(pc.sink.last.width, 320);
  EXPECT_EQ(pc.sink.last.height, 406) << "display end 1DFh, cut by mode 13h's blank start 196h";
}

}  // namespace
}  // namespace vga_test
