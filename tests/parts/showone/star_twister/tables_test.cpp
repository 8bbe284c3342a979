/*
 * Compares the stored tables with the formulas they follow and with individually named entries.
 * Trigonometric curves are recomputed in floating point and matched exactly or within a small
 * tolerance, depending on the table. Ranges are checked as well, since the drawing code turns
 * these values into columns, rows and colours. Entries that differ from their formula are pinned
 * to the stored value, so a table regenerated from the formula would fail here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "parts/shared/angle_720/sine_cosine_720.h"
#include "parts/showone/star_twister/tables/ball_sprite.h"
#include "parts/showone/star_twister/tables/fixed_tables.h"
#include "parts/showone/star_twister/tables/motion_tables.h"
#include "parts/showone/star_twister/tables/palette.h"

namespace {

using namespace star_twister;

TEST(Angle720Tables, FollowTheirCurveAndHoldTheNamedEntries) {
  for (std::size_t k = 0; k < angle_720::kAngle720TableSize; ++k) {
    // The step uses 3.14, not pi, so 720 entries fall slightly short of a full turn; a more exact
    // pi would move late entries outside the tolerance.
    const double a = static_cast<double>(k) * 3.14 / 360;
    ASSERT_LE(std::abs(angle_720::sine_table_720[k] - 65000 * std::sin(a)), 3.0) << k;
    ASSERT_LE(std::abs(angle_720::cosine_table_720[k] - 65000 * std::cos(a)), 3.0) << k;
  }
  EXPECT_EQ(angle_720::sine_table_720[0], 0);
  EXPECT_EQ(angle_720::cosine_table_720[0], 65000);
  EXPECT_EQ(angle_720::sine_table_720[180], 65000);
  EXPECT_EQ(angle_720::cosine_table_720[360], -65000);
  // 720 steps make 6.28 radians: the sine does not come back to 0 at step 719.
  EXPECT_NEAR(angle_720::sine_table_720[719], -772, 3);
}

TEST(StarTables, FollowTheirFormulasExceptTheTwoHeldEntries) {
  for (std::size_t k = 0; k < kStarDepthEntries; ++k) {
    // Adding 75 of 100 entries starts the curve at its lowest point. Floor makes the extremes
    // uneven: about -3999.95 becomes -4000, but 3999.99 becomes 3999.
    const int formula = static_cast<int>(std::floor(4000 * std::sin(6.29 * static_cast<double>((k + 75) % 100) / 100)));
    if (k == 17) {
      EXPECT_EQ(formula, -1906);
      EXPECT_EQ(star_depth_table[k], -1905);
    } else {
      ASSERT_EQ(star_depth_table[k], formula) << k;
    }
  }
  for (std::size_t k = 0; k < kStarSwayEntries; ++k) {
    const int formula = static_cast<int>(std::floor(1500 * std::sin(6.29 * static_cast<double>(k) / 300)));
    if (k == 132) {
      EXPECT_EQ(formula, 548);
      EXPECT_EQ(star_sway_table[k], 547);
    } else {
      ASSERT_EQ(star_sway_table[k], formula) << k;
    }
  }
  EXPECT_EQ(star_depth_table[0], -4000);
  EXPECT_EQ(star_depth_table[25], 0);
  EXPECT_EQ(star_depth_table[50], 3999);
}

TEST(StarTables, RowTable) {
  // The three entries fit 80 * (y - 200), the byte offset of a drawing-space row: y = 450 gives
  // 250 * 80 = 20000. Rows above the page come out negative.
  EXPECT_EQ(star_row_table[0], -16000);
  EXPECT_EQ(star_row_table[200], 0);
  EXPECT_EQ(star_row_table[450], 20000);
}

TEST(TwisterTables, RecordsSwayAndTwistSteps) {
  for (std::size_t i = 0; i < kTwisterRecords; ++i) {
    const TwisterRowRecord& r = twister_row_records[i];
    // The curve swings from 99.5 to 198.5 and the clamp flattens both ends. That gives the runs of
    // equal x1 around 39.5 and, half a period of 218 later, around 257.5.
    const double curve = 149 + 49.5 * std::cos(2 * M_PI * (static_cast<double>(i) - 39.5) / 436);
    ASSERT_LE(std::abs(r.x1 - std::clamp(curve, 100.0, 198.0)), 1.0) << i;
    ASSERT_EQ(r.x0, 100);
    ASSERT_EQ(r.x2, r.x1);
    ASSERT_EQ(r.x3, 200);
    // Each face's shade follows its width in integer division. For x1 = 150, c0 is 31 * 50 / 100 =
    // 15 and c1 is 64 + 15 = 79.
    ASSERT_EQ(r.c0, 31 * (r.x1 - 100) / 100) << i;
    ASSERT_EQ(r.c1, 64 + 31 * (200 - r.x1) / 100) << i;
    const bool widest = i >= 26 && i <= 53, narrowest = i >= 244 && i <= 271;
    EXPECT_EQ(r.x1 == 198, widest) << i;
    EXPECT_EQ(r.x1 == 100, narrowest) << i;
  }
  for (std::size_t i = 0; i < kTwisterSwayEntries; ++i) {
    const double formula = std::floor(70 * std::sin(2 * M_PI * (static_cast<double>(i) + 69) / 431));
    ASSERT_LE(std::abs(twister_sway[i] - formula), 1.0) << i;
    ASSERT_GE(twister_sway[i], -70);
    ASSERT_LE(twister_sway[i], 69);
  }
  int advances = 0;
  for (std::uint8_t s : twist_steps) advances += s;
  EXPECT_EQ(advances, 300);
  // The sum alone would not notice steps moved to other positions, so single entries are checked
  // too.
  for (std::size_t i : {103u, 107u, 499u, 502u, 505u, 799u, 801u, 999u}) EXPECT_EQ(twist_steps[i], 1) << i;
  for (std::size_t i : {0u, 102u, 104u, 500u, 501u, 503u, 800u, 802u}) EXPECT_EQ(twist_steps[i], 0) << i;
}

TEST(BallTables, PathBlocksFollowTheLeftColumnAndHeightsStayInRange) {
  for (std::size_t i = 0; i < kBallPathRecords; ++i) {
    const int x = static_cast<int>(std::floor(150 + 130 * std::cos(6.29 * static_cast<double>(i) / 400)));
    ASSERT_GE(x, 20);
    ASSERT_LE(x, 280);
    for (int j = 0; j < 4; ++j) {
      // Block j starts at column x + j. The low byte of the word is the map mask index, the high
      // byte the plane bit: for x = 279, block 0 has byte 69 and word 0x0802, block 1 byte 70 and
      // word 0x0102.
      const BallPlaneBlock& b = ball_path_records[i][static_cast<std::size_t>(j)];
      ASSERT_EQ(b.byte_offset, (x + j) >> 2) << i;
      ASSERT_EQ(b.map_mask_word, 0x02 | ((1 << ((x + j) & 3)) << 8)) << i;
    }
    const int row = static_cast<int>(std::floor(70 + 65 * std::sin(6.29 * static_cast<double>(i) / 400)));
    ASSERT_EQ(ball_heights[i], 80 * row) << i;
    ASSERT_GE(row, 5);
    ASSERT_LE(row, 134);
  }
}

TEST(BallTables, SpriteRunsAndPixelCount) {
  const int first[] = {13, 9, 7, 5, 4, 3, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 3, 4, 5, 7, 9, 13};
  int opaque = 0, brightest = 0;
  for (std::size_t r = 0; r < ball_sprite.size(); ++r) {
    EXPECT_EQ(ball_sprite[r].first, first[r]) << r;
    EXPECT_EQ(ball_sprite[r].last(), 30 - first[r]) << r;  // symmetric runs
    for (std::uint8_t v : ball_sprite[r].shades) {
      // Shades are added to colour 208 when drawn, so 47 reaches 255, the last value a byte can
      // hold.
      EXPECT_LE(v, 47);
      if (v >= 44) ++brightest;
    }
    opaque += static_cast<int>(ball_sprite[r].shades.size());
  }
  // Each run has 31 - 2 * first pixels; over 27 rows that is 837 - 180 = 657.
  EXPECT_EQ(opaque, 657);
  EXPECT_EQ(brightest, 5);
  EXPECT_EQ(ball_sprite[9].shades[17], 47);  // the highlight
}

TEST(StarTwisterPalette, NamedColours) {
  struct Case {
    int colour;
    std::uint8_t r, g, b;
  } cases[] = {{0, 9, 3, 13},     {31, 54, 47, 63},   {32, 2, 3, 2},      {95, 63, 63, 43},   {127, 46, 52, 63},
               {128, 0, 0, 0},    {150, 40, 36, 43},  {207, 0, 0, 0},     {208, 4, 4, 8},     {250, 58, 58, 63},
               {251, 63, 63, 63}, {255, 63, 63, 63}};
  for (const Case& c : cases) {
    // Three bytes per colour, red first: colour 150 occupies bytes 450 to 452.
    const auto at = static_cast<std::size_t>(3 * c.colour);
    EXPECT_EQ(target_palette[at], c.r) << c.colour;
    EXPECT_EQ(target_palette[at + 1], c.g) << c.colour;
    EXPECT_EQ(target_palette[at + 2], c.b) << c.colour;
  }
}

}  // namespace
