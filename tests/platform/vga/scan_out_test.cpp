// The scan-out: how memory and registers become the pixels of a frame.
#include <gtest/gtest.h>

#include "platform/bios/text_font.h"
#include "tests/platform/vga/vga_fixture.h"

namespace vga_test {
namespace {

const std::uint32_t kRed = rgb6(63, 0, 0);

void put_unchained(VgaMachine& pc, int stride, int page, int x, int y, std::uint8_t colour) {
  pc.write_indexed(0x3C4, {{0x02, static_cast<std::uint8_t>(1 << (x & 3))}});
  pc.m.write8(0xA000, static_cast<std::uint16_t>(page + y * stride + x / 4), colour);
}

void fill_unchained_row(VgaMachine& pc, int stride, int page, int y, std::uint8_t colour) {
  pc.write_indexed(0x3C4, {{0x02, 0x0F}});
  for (int b = 0; b < stride; ++b) pc.m.write8(0xA000, static_cast<std::uint16_t>(page + y * stride + b), colour);
}

void set_start(VgaMachine& pc, std::uint16_t start) {
  pc.write_indexed(0x3D4, {{0x0C, static_cast<std::uint8_t>(start >> 8)}, {0x0D, static_cast<std::uint8_t>(start)}});
}

// Runs until a frame has been delivered that began after everything written so far.
void show(VgaMachine& pc) {
  pc.next_frame();
  pc.next_frame();
}

TEST(ScanOut, ChainedPixelsInDoublewordModeTwoLinesPerRow) {
  VgaMachine pc;
  pc.set_mode(0x13);
  pc.set_colour(7, 63, 0, 0);
  pc.m.write8(0xA000, 199 * 320 + 319, 7);
  pc.m.write8(0xA000, 1 * 320 + 6, 7);
  show(pc);
  EXPECT_EQ(pc.sink.pixel(319, 398), kRed);
  EXPECT_EQ(pc.sink.pixel(319, 399), kRed);
  EXPECT_EQ(pc.sink.pixel(6, 2), kRed);
  EXPECT_EQ(pc.sink.pixel(6, 3), kRed);
  EXPECT_EQ(pc.sink.pixel(6, 1), 0u);
  EXPECT_EQ(pc.sink.pixel(5, 2), 0u);
  // Start address 80: the display begins one row (80 doublewords) further on.
  set_start(pc, 80);
  show(pc);
  EXPECT_EQ(pc.sink.pixel(6, 0), kRed);
  EXPECT_EQ(pc.sink.last.start_address, 80u);
}

TEST(ScanOut, UnchainedByteModeWithLineCompareRestartingAtAddressZero) {
  VgaMachine pc;
  set_mode_320x240(pc);
  pc.set_colour(1, 63, 0, 0);
  pc.set_colour(2, 0, 63, 0);
  pc.set_colour(3, 0, 0, 63);
  pc.set_colour(4, 63, 63, 63);
  const int page1 = 0x5140;
  fill_unchained_row(pc, 80, page1, 0, 1);
  fill_unchained_row(pc, 80, page1, 240, 3);  // the row the line compare line itself shows
  fill_unchained_row(pc, 80, 0, 0, 2);        // what the lines after it show
  put_unchained(pc, 80, page1, 317, 10, 4);
  set_start(pc, page1);
  show(pc);
  EXPECT_EQ(pc.sink.last.height, 487);
  EXPECT_EQ(pc.sink.pixel(0, 0), rgb6(63, 0, 0));
  EXPECT_EQ(pc.sink.pixel(319, 1), rgb6(63, 0, 0));
  EXPECT_EQ(pc.sink.pixel(317, 20), rgb6(63, 63, 63));
  EXPECT_EQ(pc.sink.pixel(317, 21), rgb6(63, 63, 63));
  EXPECT_EQ(pc.sink.pixel(316, 20), 0u);
  EXPECT_EQ(pc.sink.pixel(5, 480), rgb6(0, 0, 63)) << "the line compare line shows normally";
  EXPECT_EQ(pc.sink.pixel(5, 481), rgb6(0, 63, 0)) << "the next line starts at address 0, row scan 0";
  EXPECT_EQ(pc.sink.pixel(5, 482), rgb6(0, 63, 0));
  EXPECT_EQ(pc.sink.pixel(5, 483), 0u);
}

TEST(ScanOut, OffsetZeroRepeatsOneRowOnEveryLine) {
  VgaMachine pc;
  set_mode_256x240(pc);
  pc.write_indexed(0x3D4, {{0x13, 0x00}});
  pc.set_colour(1, 63, 0, 0);
  for (int x = 0; x < 256; ++x) put_unchained(pc, 64, 0, x, 0, static_cast<std::uint8_t>(x & 1 ? 1 : 0));
  fill_unchained_row(pc, 64, 0, 1, 1);
  show(pc);
  ASSERT_EQ(pc.sink.last.width, 256);
  for (int y : {0, 1, 2, 3, 240, 479}) {
    EXPECT_EQ(pc.sink.pixel(0, y), 0u) << "line " << y;
    EXPECT_EQ(pc.sink.pixel(255, y), rgb6(63, 0, 0)) << "line " << y;
  }
}

TEST(ScanOut, MaximumScanLineShowsEachRowOnThreeLines) {
  VgaMachine pc;
  set_mode_320x162(pc);
  pc.set_colour(5, 0, 63, 0);
  fill_unchained_row(pc, 80, 0, 1, 5);
  fill_unchained_row(pc, 80, 0, 162, 5);
  show(pc);
  for (int y = 0; y < 7; ++y) EXPECT_EQ(pc.sink.pixel(100, y), (y >= 3 && y < 6) ? rgb6(0, 63, 0) : 0u) << y;
  EXPECT_EQ(pc.sink.pixel(100, 486), rgb6(0, 63, 0)) << "the last visible line is row 162's first";
}

TEST(ScanOut, PlanarSixteenColoursThroughPlaneEnableAndAttributePalette) {
  VgaMachine pc;
  pc.set_mode(0x0D);
  // Pixel 0 of row 1 has value 9 (planes 0 and 3), pixel 1 value 6 (planes 1 and 2).
  pc.vga.set_plane_byte(0, 40, 0x80);
  pc.vga.set_plane_byte(3, 40, 0x80);
  pc.vga.set_plane_byte(1, 40, 0x40);
  pc.vga.set_plane_byte(2, 40, 0x40);
  show(pc);
  // Double scan: row 1 on lines 2 and 3. Value 9 -> palette 11h -> bright blue; 6 -> brown.
  EXPECT_EQ(pc.sink.pixel(0, 2), rgb6(21, 21, 63));
  EXPECT_EQ(pc.sink.pixel(0, 3), rgb6(21, 21, 63));
  EXPECT_EQ(pc.sink.pixel(1, 3), rgb6(42, 21, 0));
  EXPECT_EQ(pc.sink.pixel(0, 1), 0u);
  EXPECT_EQ(pc.sink.pixel(0, 4), 0u);

  struct Case {
    const char* name;
    std::uint8_t index, value;
    std::uint32_t pixel0;
  };
  // Each changes one attribute register (the rest as the BIOS set them).
  const Case cases[] = {
      {"plane enable without plane 3", 0x12, 0x07, rgb6(0, 0, 42)},          // 9 & 7 = 1
      {"palette entry 9", 0x09, 0x04, rgb6(42, 0, 0)},                       // DAC 04h
      {"colour select bits 3-2", 0x14, 0x04, 0},                             // DAC 51h: black in mode 0Dh
  };
  for (const Case& c : cases) {
    VgaMachine pc2;
    pc2.set_mode(0x0D);
    pc2.vga.set_plane_byte(0, 40, 0x80);
    pc2.vga.set_plane_byte(3, 40, 0x80);
    pc2.m.in8(0x3DA);
    pc2.m.out8(0x3C0, static_cast<std::uint8_t>(0x20 | c.index));
    pc2.m.out8(0x3C0, c.value);
    show(pc2);
    EXPECT_EQ(pc2.sink.pixel(0, 2), c.pixel0) << c.name;
  }
  // Palette bits 5-4 from the colour select (10h bit 7): entry 9 = 11h -> 01h | 30h = 31h.
  VgaMachine pc3;
  pc3.set_mode(0x0D);
  pc3.vga.set_plane_byte(0, 40, 0x80);
  pc3.vga.set_plane_byte(3, 40, 0x80);
  pc3.set_colour(0x31, 1, 2, 3);
  pc3.m.in8(0x3DA);
  for (auto [index, value] : {std::pair<std::uint8_t, std::uint8_t>{0x34, 0x03}, {0x30, 0x81}}) {
    pc3.m.out8(0x3C0, index);
    pc3.m.out8(0x3C0, value);
  }
  show(pc3);
  EXPECT_EQ(pc3.sink.pixel(0, 2), rgb6(1, 2, 3));
}

TEST(ScanOut, TextModeCharactersAttributesAndFont) {
  VgaMachine pc;  // mode 03h from power-on
  pc.m.write16(0xB800, 0, 0x1E41);             // 'A', yellow on blue, top left
  pc.m.write16(0xB800, 160 + 2 * 79, 0x4FC4);  // a line-drawing character, white on red, row 1 right
  show(pc);
  ASSERT_EQ(pc.sink.last.width, 720);
  std::uint32_t yellow = rgb6(63, 63, 21), blue = rgb6(0, 0, 42);
  const std::uint8_t* glyph = pc::bios::text_glyph('A');
  int lit = 0;
  for (int row = 0; row < 16; ++row) {
    for (int dot = 0; dot < 8; ++dot) {
      bool on = (glyph[row] >> (7 - dot)) & 1;
      lit += on;
      EXPECT_EQ(pc.sink.pixel(dot, row), on ? yellow : blue) << "dot " << dot << " row " << row;
    }
    EXPECT_EQ(pc.sink.pixel(8, row), blue) << "the ninth dot is background";
  }
  EXPECT_GT(lit, 10) << "the BIOS font has a real 'A'";
  EXPECT_EQ(pc.sink.pixel(9, 5), 0u) << "the next cell: a space on black";
  // C4h is a horizontal line: its ninth dot repeats the eighth (line graphics on).
  std::uint32_t white = rgb6(63, 63, 63);
  EXPECT_EQ(pc.sink.pixel(79 * 9 + 7, 16 + 7), white);
  EXPECT_EQ(pc.sink.pixel(79 * 9 + 8, 16 + 7), white);
  EXPECT_EQ(pc.sink.pixel(79 * 9 + 8, 16 + 2), rgb6(42, 0, 0));
}

TEST(ScanOut, TextBlinkBitLimitsTheBackgroundToEightColours) {
  // Two spaces: background 9 (light blue) and background 1 (blue). With blink
  // on (mode 03h's default) attribute bit 7 is the blink bit, not part of the
  // background; with it off, the background takes all four bits.
  for (bool blink : {true, false}) {
    VgaMachine pc;
    pc.m.write16(0xB800, 0, 0x9E20);
    pc.m.write16(0xB800, 2, 0x1E20);
    if (!blink) {
      pc.m.in8(0x3DA);
      pc.m.out8(0x3C0, 0x30);  // mode control, palette source kept on
      pc.m.out8(0x3C0, 0x04);  // line graphics on, blink off
    }
    show(pc);
    const std::uint32_t blue = rgb6(0, 0, 42), light_blue = rgb6(21, 21, 63);
    EXPECT_EQ(pc.sink.pixel(9 + 4, 8), blue) << "blink " << blink;
    EXPECT_EQ(pc.sink.pixel(4, 8), blink ? blue : light_blue) << "blink " << blink;
  }
}

TEST(ScanOut, WordModeMovesBit13Or15OfTheCounterIntoAddressBit0) {
  // Start address 2000h in word mode: address 4000h, plus bit 13 (2000h) when
  // 17h bit 5 is clear. Spaces with a blue and a green background tell them apart.
  struct Case {
    std::uint8_t mode_control;
    std::uint32_t background;
  };
  for (Case c : {Case{0xA3, rgb6(0, 0, 42)}, Case{0x83, rgb6(0, 42, 0)}}) {
    VgaMachine pc;
    for (std::uint16_t offset : {0x4000, 0x4001}) pc.vga.set_plane_byte(0, offset, ' ');
    pc.vga.set_plane_byte(1, 0x4000, 0x10);
    pc.vga.set_plane_byte(1, 0x4001, 0x20);
    pc.write_indexed(0x3D4, {{0x17, c.mode_control}});
    set_start(pc, 0x2000);
    show(pc);
    EXPECT_EQ(pc.sink.pixel(3, 3), c.background) << "mode control " << int(c.mode_control);
  }
}

TEST(ScanOut, PelMaskBorderPaletteSourceAndScreenOff) {
  VgaMachine pc;
  pc.set_mode(0x13);
  pc.set_colour(0x1F, 63, 0, 0);
  pc.set_colour(0x0F, 0, 63, 0);
  pc.set_colour(0x22, 0, 0, 63);
  pc.m.write8(0xA000, 0, 0x1F);
  pc.m.in8(0x3DA);
  pc.m.out8(0x3C0, 0x31);  // overscan, the palette staying on
  pc.m.out8(0x3C0, 0x22);
  pc.m.out8(0x3C6, 0x0F);
  show(pc);
  EXPECT_EQ(pc.sink.pixel(0, 0), rgb6(0, 63, 0)) << "1Fh AND pel mask 0Fh";
  EXPECT_EQ((std::array<std::uint8_t, 3>{pc.sink.last.border[0], pc.sink.last.border[1], pc.sink.last.border[2]}),
            (std::array<std::uint8_t, 3>{0, 0, 255}));

  pc.m.in8(0x3DA);
  pc.m.out8(0x3C0, 0x11);  // palette address source off: only the overscan colour shows
  show(pc);
  EXPECT_EQ(pc.sink.pixel(0, 0), rgb6(0, 0, 63));
  EXPECT_EQ(pc.sink.pixel(319, 399), rgb6(0, 0, 63));

  pc.m.out8(0x3C0, 0x00);  // back to the index state after the data byte
  pc.m.out8(0x3C0, 0x20);
  pc.write_indexed(0x3C4, {{0x01, 0x21}});  // screen off
  show(pc);
  EXPECT_EQ(pc.sink.pixel(0, 0), 0u);
  pc.write_indexed(0x3C4, {{0x01, 0x01}});
  show(pc);
  EXPECT_EQ(pc.sink.pixel(0, 0), rgb6(0, 63, 0));
}

TEST(ScanOut, EachLineShowsTheStateWhenTheBeamReachedIt) {
  VgaMachine pc;
  pc.set_mode(0x13);
  pc.next_frame();
  // Change colour 0 part-way through line 100, and write a pixel into row 60
  // (lines 120-121) while the beam is on line 100.
  while (pc.vga.current_line() != 100) pc.m.run_until(pc.vga.next_line_start());
  pc.m.run_until(pc.m.now() + 5'000'000);
  pc.set_colour(0, 63, 0, 0);
  pc.m.write8(0xA000, 60 * 320 + 10, 15);
  pc.m.write8(0xA000, 10 * 320 + 10, 15);  // row 10 is long gone
  pc.next_frame();
  EXPECT_EQ(pc.sink.pixel(0, 100), 0u);
  EXPECT_EQ(pc.sink.pixel(0, 101), rgb6(63, 0, 0));
  EXPECT_EQ(pc.sink.pixel(10, 120), rgb6(63, 63, 63));
  EXPECT_EQ(pc.sink.pixel(10, 20), 0u);
  pc.next_frame();
  EXPECT_EQ(pc.sink.pixel(10, 20), rgb6(63, 63, 63));
  EXPECT_EQ(pc.sink.pixel(0, 0), rgb6(63, 0, 0));
}

// Polls the input status as a program would, up to the start of `line` of the
// next frame: returns just after the read that saw the line begin (its start
// is now() - kPortAccessCost).
void poll_to_line_start(VgaMachine& pc, int line) {
  pc.wait_retrace_start();
  pc.m.wait_port(0x3DA, 0x01, 0x00);  // line 0: the display begins
  for (int k = 0; k < line; ++k) {
    pc.m.wait_port(0x3DA, 0x01, 0x01);  // horizontal display end of line k
    pc.m.wait_port(0x3DA, 0x01, 0x00);  // the start of line k + 1
  }
}

// A row shown on two scan lines (double scan in 13h, maximum scan line 1 in the
// unchained 320x240) that is written after its first line has been scanned and
// before its second begins: the second line shows the write, the first does not.
TEST(ScanOut, AWriteBetweenTheTwoScanLinesOfARowShowsOnTheSecond) {
  struct Case {
    const char* name;
    bool unchained;
    bool after_display_end;  // written in the horizontal blanking of the first line
    int width;               // bytes written (1, 2, 4) or, with `fill`, doublewords
    bool fill;
  };
  const Case cases[] = {
      {"13h byte", false, false, 1, false},
      {"13h byte after the display end", false, true, 1, false},
      {"13h word", false, false, 2, false},
      {"13h doubleword", false, false, 4, false},
      {"13h rep stosd", false, false, 8, true},
      {"unchained byte", true, false, 1, false},
      {"unchained rep stosd", true, true, 8, true},
  };
  const int row = 50, x = 40;  // unchained: bytes cover four pixels each
  for (const Case& c : cases) {
    VgaMachine pc;
    if (c.unchained) set_mode_320x240(pc);
    else pc.set_mode(0x13);
    pc.set_colour(9, 0, 63, 0);
    const int stride = c.unchained ? 80 : 320;
    const std::uint16_t at = static_cast<std::uint16_t>(row * stride + (c.unchained ? x / 4 : x));
    // The row above and below stay as they are: a line cache that copies the
    // line above must not hide the write either.
    pc.next_frame();
    poll_to_line_start(pc, 2 * row);
    if (c.after_display_end) pc.m.wait_port(0x3DA, 0x01, 0x01);
    if (c.fill) pc.m.fill32(0xA000, at, 0x09090909u, static_cast<std::uint32_t>(c.width));
    else if (c.width == 1) pc.m.write8(0xA000, at, 9);
    else if (c.width == 2) pc.m.write16(0xA000, at, 0x0909);
    else pc.m.write32(0xA000, at, 0x09090909u);
    pc.next_frame();
    const int pixels = c.unchained ? 4 * (c.fill ? 4 * c.width : c.width) : (c.fill ? 4 * c.width : c.width);
    for (int dx : {0, pixels - 1}) {
      EXPECT_EQ(pc.sink.pixel(x + dx, 2 * row), 0u) << c.name << ": the first line was scanned before the write";
      EXPECT_EQ(pc.sink.pixel(x + dx, 2 * row + 1), rgb6(0, 63, 0)) << c.name << ": the second line comes after it";
    }
    EXPECT_EQ(pc.sink.pixel(x + pixels, 2 * row + 1), 0u) << c.name;
    pc.next_frame();
    EXPECT_EQ(pc.sink.pixel(x, 2 * row), rgb6(0, 63, 0)) << c.name << ": the next frame shows the row whole";
  }
}

// A rep stosd over many rows that begins late in a row's first line: the
// row's second line shows the doublewords stored before the beam began it
// and none after; the rows below, scanned later, show the fill whole.
TEST(ScanOut, AFillRunningAcrossALineStartShowsAsFarAsItHadComeThen) {
  VgaMachine pc;
  pc.set_mode(0x13);
  pc.set_colour(9, 0, 0, 63);
  const int first_row = 50, rows = 20;
  const std::uint32_t count = rows * 320 / 4;
  pc.next_frame();
  poll_to_line_start(pc, 2 * first_row);
  const pc::Picos line_start = pc.m.now() - pc::kPortAccessCost;
  pc.m.wait_port(0x3DA, 0x01, 0x01);  // the horizontal display end of the row's first line
  const pc::Picos fill_start = pc.m.now();
  pc.m.fill32(0xA000, static_cast<std::uint16_t>(first_row * 320), 0x09090909u, count);
  EXPECT_EQ(pc.m.now() - fill_start, count * pc::kVideoMemoryCost);
  pc.next_frame();
  const pc::vga::HorizontalTiming ht = pc.vga.horizontal_timing();
  int partial_lines = 0;
  for (int line = 2 * first_row; line < 2 * (first_row + rows); ++line) {
    // Store i happens at fill_start + i * cost; a line begins within a
    // picosecond of its exact dot-clock time.
    pc::Picos begins = line_start + pc::vga::lines_duration(ht, static_cast<std::uint64_t>(line - 2 * first_row));
    std::uint64_t stored = 0;
    if (begins > fill_start) {
      ASSERT_GT((begins - fill_start + 2) % pc::kVideoMemoryCost, 4u) << "line " << line << " begins at a store";
      stored = std::min<std::uint64_t>((begins - fill_start + pc::kVideoMemoryCost - 1) / pc::kVideoMemoryCost, count);
    }
    const std::uint64_t row_first = static_cast<std::uint64_t>(line / 2 - first_row) * 80;
    if (stored > row_first && stored < row_first + 80) ++partial_lines;
    for (int x = 0; x < 320; ++x) {
      std::uint32_t want = row_first + static_cast<std::uint64_t>(x) / 4 < stored ? rgb6(0, 0, 63) : 0u;
      if (pc.sink.pixel(x, line) != want) {
        ADD_FAILURE() << "line " << line << " pixel " << x << " with " << stored << " doublewords stored";
        break;
      }
    }
  }
  EXPECT_EQ(partial_lines, 1) << "the second line of the first row catches the fill part-way";
}

TEST(ScanOut, FramesAreNumberedFromOneAndStampedWithTheirFirstLine) {
  VgaMachine pc;
  pc.next_frame();
  EXPECT_EQ(pc.sink.last.number, 1u);
  EXPECT_EQ(pc.sink.last.display_time, 0u);
  EXPECT_EQ(pc.sink.count, 1);
  EXPECT_EQ(pc.sink.last.rgb.size(), 720u * 400 * 3);
  pc.next_frame();
  EXPECT_EQ(pc.sink.last.number, 2u);
  EXPECT_EQ(pc.sink.last.display_time, pc.sink.last.frame_period);
}

}  // namespace
}  // namespace vga_test
