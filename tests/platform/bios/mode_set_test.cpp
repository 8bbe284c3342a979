// Interrupt 10h function 00h: the registers, colours and memory a mode set leaves.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/bios/text_font.h"
#include "tests/platform/vga/register_dump.h"

namespace bios_test {
namespace {

using vga_test::dump_registers;
using vga_test::RegisterDump;
using vga_test::VgaMachine;

// A mode number and the dump expected after setting it. The dump holds the miscellaneous output
// register, then 5 sequencer, 25 CRTC, 9 graphics and 21 attribute registers, each group in index
// order.
struct ModeRegisters {
  std::uint8_t mode;
  RegisterDump want;
};

// One 256-colour mode, one 16-colour planar mode and one text mode, so that each differs from the
// others in every register group.
const ModeRegisters kModes[] = {
    {0x13,
     {0x63,
      {0x03, 0x01, 0x0F, 0x00, 0x0E},
      {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
       0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF},
      {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF},
      {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
       0x41, 0x00, 0x0F, 0x00, 0x00}}},
    {0x0D,
     {0x63,
      {0x03, 0x09, 0x0F, 0x00, 0x06},
      {0x2D, 0x27, 0x28, 0x90, 0x2B, 0x80, 0xBF, 0x1F, 0x00, 0xC0, 0x00, 0x00, 0x00,
       0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x14, 0x00, 0x96, 0xB9, 0xE3, 0xFF},
      {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF},
      {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
       0x01, 0x00, 0x0F, 0x00, 0x00}}},
    {0x03,
     {0x67,
      {0x03, 0x00, 0x03, 0x00, 0x02},
      {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
       0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
      {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},
      {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
       0x0C, 0x00, 0x0F, 0x08, 0x00}}},
};

std::array<std::uint8_t, 3> dac_colour(VgaMachine& pc, std::uint8_t i) {
  // Writing the index to 3C7h selects a colour for reading, and three reads of 3C9h then give red,
  // green and blue. A braced list is evaluated from left to right, so the reads keep that order.
  pc.m.out8(0x3C7, i);
  return {pc.m.in8(0x3C9), pc.m.in8(0x3C9), pc.m.in8(0x3C9)};
}

// Puts values no mode set leaves into memory, the start address, the pixel mask, colour 0 and the
// attribute controller. Memory is only sampled, one byte in every 111h of each plane.
void scribble_over_everything(VgaMachine& pc) {
  for (int p = 0; p < 4; ++p)
    for (std::uint32_t o = 0; o < 0x10000; o += 0x111) pc.vga.set_plane_byte(p, static_cast<std::uint16_t>(o), 0xA5);
  pc.write_indexed(0x3D4, {{0x0C, 0x12}, {0x0D, 0x34}});
  pc.m.out8(0x3C6, 0x0F);
  pc.set_colour(0, 1, 2, 3);
  // Reading 3DAh returns the attribute flip-flop to index, so the next write is surely taken as an
  // index whatever came before.
  pc.m.in8(0x3DA);
  pc.m.out8(0x3C0, 0x11);  // leaves the palette off and the flip-flop at data
}

TEST(ModeSet, LoadsTheModesRegisterTablesFromAnyState) {
  for (const ModeRegisters& m : kModes) {
    for (std::uint8_t before : {std::uint8_t{0x03}, std::uint8_t{0x0D}, std::uint8_t{0x13}}) {
      VgaMachine pc;
      pc.set_mode(before);
      scribble_over_everything(pc);
      // Bit 7 of CRTC register 11h locks registers 00h to 07h. It is cleared to get 99h into
      // register 00h and then set, so a mode set that did not unlock them first would leave the
      // 99h behind.
      pc.write_indexed(0x3D4, {{0x11, 0x00}, {0x00, 0x99}, {0x11, 0x80}});  // protection on, 00h changed
      pc.set_mode(m.mode);
      EXPECT_EQ(dump_registers(pc), m.want) << "mode " << int(m.mode) << " after mode " << int(before);
    }
  }
}

TEST(ModeSet, LeavesPaletteOnFlipFlopAtIndexPelMaskOpenStartZero) {
  for (const ModeRegisters& m : kModes) {
    VgaMachine pc;
    scribble_over_everything(pc);
    pc.set_mode(m.mode);
    // Reading 3C0h does not move the flip-flop, so this check does not disturb the next one.
    EXPECT_EQ(pc.m.in8(0x3C0), 0x20) << "index 0 with the palette address source set";
    // 31h is index 11h, the overscan colour, with the palette bit 20h kept on. Had the flip-flop
    // been at data, 31h would have gone into a palette register and 07h would not have reached the
    // overscan.
    pc.m.out8(0x3C0, 0x31);  // taken as an index: the flip-flop was at the index
    pc.m.out8(0x3C0, 0x07);
    EXPECT_EQ(pc.vga.attribute().overscan(), 0x07);
    EXPECT_EQ(pc.m.in8(0x3C6), 0xFF);
    EXPECT_EQ(pc.read_indexed(0x3D4, 0x0C), 0x00);
    EXPECT_EQ(pc.read_indexed(0x3D4, 0x0D), 0x00);
    EXPECT_EQ(*pc.m.ram(0x0040, 0x0049), m.mode) << "BIOS data: current mode";
  }
}

TEST(ModeSet, ClearsVideoMemoryTextModeToGreySpacesWithTheFontInPlaneTwo) {
  VgaMachine pc;
  pc.set_mode(0x13);
  scribble_over_everything(pc);
  pc.set_mode(0x13);
  // Gathered into one flag, because an assertion for each of the 262,144 bytes would be slow and
  // flood the output.
  bool clear = true;
  for (int p = 0; p < 4; ++p)
    for (std::uint32_t o = 0; o < 0x10000; ++o) clear = clear && pc.vga.plane_byte(p, static_cast<std::uint16_t>(o)) == 0;
  EXPECT_TRUE(clear);

  scribble_over_everything(pc);
  pc.set_mode(0x03);
  // 0720h is a space, 20h, with the grey attribute 07h. The offsets are the first cell, the last
  // cell of an 80 by 25 screen (2 * 1999 = 0F9Eh) and the last word of the 32 KB window.
  for (std::uint16_t o : {0x0000, 0x0F9E, 0x7FFE}) EXPECT_EQ(pc.m.read16(0xB800, o), 0x0720) << o;
  const std::uint8_t* a = pc::bios::text_glyph('A');
  // Each character has 32 bytes in plane 2 though its glyph uses 16, so 'A' starts at 41h * 32 =
  // 2080 and the byte after its last row must be 0.
  for (int row = 0; row < 16; ++row) EXPECT_EQ(pc.vga.plane_byte(2, 0x41 * 32 + row), a[row]);
  EXPECT_EQ(pc.vga.plane_byte(2, 0x41 * 32 + 16), 0x00);

  // Bit 7 of the mode number keeps memory as it is.
  pc.m.write16(0xB800, 0, 0x1E41);
  // 83h is mode 03h with bit 7 set, so the character written just before must survive.
  pc.set_mode(0x83);
  EXPECT_EQ(pc.m.read16(0xB800, 0), 0x1E41);
}

TEST(ModeSet, LoadsTheModesDefaultColours) {
  using C = std::array<std::uint8_t, 3>;
  struct Case {
    std::uint8_t mode, index;
    C want;
  };
  // Components run from 0 to 63. The same index can differ between modes: 14h is {63, 21, 21} in
  // mode 0Dh but {42, 21, 0} in mode 03h.
  const Case cases[] = {
      {0x13, 0x00, {0, 0, 0}},    {0x13, 0x06, {42, 21, 0}},  {0x13, 0x09, {21, 21, 63}},  {0x13, 0x0F, {63, 63, 63}},
      {0x13, 0x10, {0, 0, 0}},    {0x13, 0x17, {24, 24, 24}}, {0x13, 0x1F, {63, 63, 63}},
      {0x13, 0x20, {0, 0, 63}},   // first ring: high intensity, high saturation, blue
      {0x13, 0x28, {63, 0, 0}},   // red
      {0x13, 0x30, {0, 63, 0}},   // green
      {0x13, 0x38, {31, 31, 63}}, // second ring: lower saturation
      {0x13, 0x68, {0, 0, 28}},   // fourth ring: medium intensity
      {0x13, 0xF7, {11, 12, 16}}, // last entry of the ninth ring
      {0x13, 0xF8, {0, 0, 0}},    {0x13, 0xFF, {0, 0, 0}},
      {0x0D, 0x06, {42, 21, 0}},  {0x0D, 0x07, {42, 42, 42}}, {0x0D, 0x10, {21, 21, 21}}, {0x0D, 0x14, {63, 21, 21}},
      {0x0D, 0x17, {63, 63, 63}}, {0x0D, 0x3E, {63, 63, 21}}, {0x0D, 0x40, {0, 0, 0}},
      {0x03, 0x07, {42, 42, 42}}, {0x03, 0x14, {42, 21, 0}},  {0x03, 0x38, {21, 21, 21}}, {0x03, 0x3F, {63, 63, 63}},
      {0x03, 0x2A, {21, 42, 21}}, {0x03, 0x40, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // A new machine for each case keeps colours loaded by an earlier mode from passing for this
    // one's.
    VgaMachine pc;
    pc.set_mode(c.mode);
    EXPECT_EQ(dac_colour(pc, c.index), c.want) << "mode " << int(c.mode) << " colour " << int(c.index);
  }
}

TEST(VideoBios, PowerOnIsModeThreeAtTimeZeroAndAModeSetCostsNoTime) {
  VgaMachine pc;
  EXPECT_EQ(pc.m.now(), 0u);
  EXPECT_EQ(pc.vga.crtc().r[0x09], 0x4F);
  pc.set_mode(0x13);
  EXPECT_EQ(pc.m.now(), 0u);
  pc::Regs r;
  // Function 0Fh asks for the current mode, which comes back in AL with the number of text columns
  // in AH, 40 for mode 13h.
  r.set_ah(0x0F);
  pc.m.interrupt(0x10, r);
  EXPECT_EQ(r.al(), 0x13);
  EXPECT_EQ(r.ah(), 40);
}

TEST(VideoBios, AModeItDoesNotKnowChangesNothing) {
  VgaMachine pc;
  pc.set_mode(0x13);
  // A pixel that is not 0 shows whether the refused mode set cleared memory, which the register
  // dump would not reveal.
  pc.m.write8(0xA000, 0, 9);
  RegisterDump before = dump_registers(pc);
  pc.set_mode(0x12);
  EXPECT_EQ(dump_registers(pc), before);
  EXPECT_EQ(pc.m.read8(0xA000, 0), 9);
}

}  // namespace
}  // namespace bios_test
