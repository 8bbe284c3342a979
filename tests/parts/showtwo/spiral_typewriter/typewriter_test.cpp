#include <gtest/gtest.h>


#include "frame/vga/modes.h"
#include "parts/showtwo/spiral_typewriter/typewriter.h"
#include "tests/parts/support/part_pc.h"

namespace {

using spiral_typewriter::TypewriterState;
using spiral_typewriter::type_step;
using spiral_typewriter::typer_font;
using spiral_typewriter::typer_text;

constexpr int kPageBytes = 0x1F40;

class Typewriter : public ::testing::Test, protected part_test::PartPc {
 protected:
  void SetUp() override { frame::vga::set_bios_mode(pc->machine, 0x0D); }
  void steps(int n) {
    for (int i = 0; i < n; ++i) type_step(pc->machine, s);
  }
  // Row r of the cell at column c of line L in page p, plane 3.
  std::uint8_t cell(int p, int line, int c, int r) const {
    return pc->vga.plane_byte(3, static_cast<std::uint16_t>(p * kPageBytes + 320 * line + 40 * r + c));
  }
  bool cell_is(int p, int line, int c, auto&& byte_of_row) const {
    for (int r = 0; r < 7; ++r)
      if (cell(p, line, c, r) != byte_of_row(r)) return false;
    return cell(p, line, c, 7) == 0;
  }
  static std::uint8_t glyph_row(std::uint16_t g, int r) { return typer_font[static_cast<std::size_t>(40 * r + g)]; }
  bool glyph_at(int p, int line, int c, std::uint16_t g) const {
    return cell_is(p, line, c, [&](int r) { return glyph_row(g, r); });
  }
  bool cursor_at(int p, int line, int c) const {
    return cell_is(p, line, c, [](int) { return std::uint8_t{0xFE}; });
  }
  bool blank_at(int p, int line, int c) const {
    return cell_is(p, line, c, [](int) { return std::uint8_t{0}; });
  }

  TypewriterState s;
};

TEST_F(Typewriter, FirstCallWritesTheFirstGlyphAtOnceAndTheCursorBehindIt) {
  // A visible first glyph, so that the check means something.
  std::uint16_t g = typer_text[0];
  ASSERT_EQ(g, 0) << "the page starts with its centred title";
  int first = 0;
  while (typer_text[static_cast<std::size_t>(first)] == 0) ++first;
  steps(1);
  for (int p = 0; p < 8; ++p) EXPECT_TRUE(glyph_at(p, 0, 1, typer_text[0])) << p;
  for (int p = 0; p < 8; ++p) EXPECT_EQ(cursor_at(p, 0, 2), p < 4) << p;
  steps(first);
  g = typer_text[static_cast<std::size_t>(first)];
  for (int p = 0; p < 8; ++p) EXPECT_TRUE(glyph_at(p, 0, first + 1, g)) << p;
  EXPECT_NE(glyph_row(g, 3), 0);
  EXPECT_EQ(s.column, first + 1);
}

TEST_F(Typewriter, LineEndMovesTheCursorAndPausesTwentyCalls) {
  steps(38);
  EXPECT_TRUE(cursor_at(0, 0, 39));
  steps(1);  // the line end
  for (int p = 0; p < 8; ++p) {
    EXPECT_TRUE(blank_at(p, 0, 39)) << p;  // the cursor behind the line is cleared
    EXPECT_EQ(cursor_at(p, 1, 1), p < 4) << p;
  }
  EXPECT_EQ(s.column, 0);
  EXPECT_EQ(s.line_offset, 320);
  steps(19);  // cursor only
  EXPECT_EQ(s.position, 39);
  EXPECT_TRUE(cursor_at(0, 1, 1));
  steps(1);  // call 59: the next line's first glyph
  EXPECT_EQ(s.position, 40);
  for (int p = 0; p < 8; ++p) EXPECT_TRUE(glyph_at(p, 1, 1, typer_text[39])) << p;
}

TEST_F(Typewriter, WholePageEndsWithTheFlagOnTheCallAfterTheLastWord) {
  // 25 lines of 38 glyphs and a line end, 19 cursor-only calls after each
  // line end: 25 x 58 calls take the last word, the next sets the flag.
  steps(25 * 58 - 19);
  EXPECT_EQ(s.position, 975);
  EXPECT_FALSE(s.end);
  steps(1);
  EXPECT_TRUE(s.end);
  // Every page holds the page of text, with nothing in columns 0 and 39 and
  // no cursor anywhere, the top of the next page included.
  for (int p = 0; p < 8; ++p)
    for (int line = 0; line < 25; ++line) {
      ASSERT_TRUE(blank_at(p, line, 0)) << p << " " << line;
      ASSERT_TRUE(blank_at(p, line, 39)) << p << " " << line;
      for (int k = 0; k < 38; ++k)
        ASSERT_TRUE(glyph_at(p, line, k + 1, typer_text[static_cast<std::size_t>(39 * line + k)]))
            << p << " " << line << " " << k;
    }
  // The flag stays, and later calls draw nothing.
  const std::uint8_t before = pc->vga.plane_byte(3, 1);
  steps(3);
  EXPECT_TRUE(s.end);
  EXPECT_EQ(pc->vga.plane_byte(3, 1), before);
}

}  // namespace
