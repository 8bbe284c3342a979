/*
 * Checks the constant data behind the spiral and the typewriter: depth and angle paths, row
 * offsets, bit masks, text and font. No machine is needed, as the tables are read directly and
 * compared with known entries or with the rule they follow.
 */
#include <gtest/gtest.h>

#include <set>

#include "assets/typewriter/typer_font.h"
#include "assets/typewriter/typer_text.h"
#include "parts/showtwo/spiral_typewriter/tables/spiral_tables.h"
#include "parts/showtwo/spiral_typewriter/typewriter.h"

namespace {

using namespace spiral_typewriter;

TEST(SpiralTables, DepthBobFollowsItsRuleWithTheTwoHeldEntries) {
  EXPECT_EQ(emblem_depth_bob[0], 2000);
  EXPECT_EQ(emblem_depth_bob[170], -2029);
  EXPECT_EQ(emblem_depth_bob[173], -1732);
  EXPECT_EQ(emblem_depth_bob[169], -2120);  // neighbours keep the rule
  EXPECT_EQ(emblem_depth_bob[171], -1933);
  EXPECT_EQ(*std::min_element(emblem_depth_bob.begin(), emblem_depth_bob.end()), -3000);
  EXPECT_EQ(*std::max_element(emblem_depth_bob.begin(), emblem_depth_bob.end()), 6999);
}

// Record n has depth 30000 - 20n at the entries checked and angle 7(n + 1) mod 721. As 721 is 7 x
// 103, record 101 gives 714, record 102 gives 0 and record 103 starts again at 7.
TEST(SpiralTables, PanelPathNearsTwentyAFrameAndTurnsThroughZeroEvery103Records) {
  struct Case {
    std::size_t record;
    std::int16_t depth;
    std::uint16_t angle;
  } cases[] = {{0, 30000, 7}, {101, 27980, 714}, {102, 27960, 0}, {103, 27940, 7}, {1150, 7000, 7 * 1151 % 721}};
  for (const Case& c : cases) {
    EXPECT_EQ(panel_path[c.record].depth, c.depth) << c.record;
    EXPECT_EQ(panel_path[c.record].angle, c.angle) << c.record;
  }
}

TEST(SpiralTables, RowAndBitMaskTables) {
  // Entry i is 40 x (i - 200), so an index 200 above the row number also serves rows above the
  // screen.
  EXPECT_EQ(spiral_row_table[0], -8000);
  EXPECT_EQ(spiral_row_table[200], 0);
  EXPECT_EQ(spiral_row_table[201], 40);
  EXPECT_EQ(spiral_row_table[450], 10000);
  const std::uint8_t left[8] = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
  const std::uint8_t right[8] = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};
  // The masks repeat every eight pixels, past the row's end at 320 too. A left mask keeps the
  // pixels from x on, a right mask those up to x; for pixels 2 to 5, 3Fh AND FCh gives 3Ch.
  for (std::size_t x : {0u, 8u, 312u, 320u})
    for (std::size_t i = 0; i < 8; ++i) {
      EXPECT_EQ(left_bit_masks[x + i], left[i]) << x + i;
      EXPECT_EQ(right_bit_masks[x + i], right[i]) << x + i;
    }
}

TEST(TyperPage, TwentyFiveLinesOf38GlyphsEachEndedByALineEnd) {
  ASSERT_EQ(typer_text.size(), 975u);
  std::set<std::uint16_t> used;
  for (int line = 0; line < 25; ++line) {
    for (int k = 0; k < 38; ++k) {
      const std::uint16_t g = typer_text[static_cast<std::size_t>(39 * line + k)];
      ASSERT_LT(g, 40) << line << " " << k;
      used.insert(g);
    }
    // FFFFh cannot be mistaken for a glyph, since those stay below 40.
    EXPECT_EQ(typer_text[static_cast<std::size_t>(39 * line + 38)], 0xFFFF) << line;
  }
  EXPECT_GT(used.size(), 25u);  // a real text, not a test pattern
}

TEST(TyperPage, GlyphsAreDistinctAndKeepTheirRightColumnDark) {
  std::set<std::array<std::uint8_t, 7>> shapes;
  for (int g = 0; g < 40; ++g) {
    std::array<std::uint8_t, 7> shape{};
    for (int r = 0; r < 7; ++r) {
      // The font is stored by rows: row 0 of all 40 glyphs, then row 1, and so on. Bit 0 is a
      // glyph's rightmost pixel.
      shape[static_cast<std::size_t>(r)] = typer_font[static_cast<std::size_t>(40 * r + g)];
      EXPECT_EQ(shape[static_cast<std::size_t>(r)] & 1, 0) << "glyph " << g << " row " << r;
    }
    shapes.insert(shape);
  }
  EXPECT_EQ(shapes.size(), 40u);
  // The space is blank; every other glyph lights something.
  for (int r = 0; r < 7; ++r) EXPECT_EQ(typer_font[static_cast<std::size_t>(40 * r)], 0);
  EXPECT_EQ(assets::typewriter::glyph_number(' '), 0);
  EXPECT_EQ(assets::typewriter::glyph_number('A'), 1);
  EXPECT_EQ(assets::typewriter::glyph_number('!'), 39);
  // Lower-case letters have no glyph, which is reported as no value and not as the blank, number
  // 0.
  EXPECT_EQ(assets::typewriter::glyph_number('a'), std::nullopt);
}

}  // namespace
