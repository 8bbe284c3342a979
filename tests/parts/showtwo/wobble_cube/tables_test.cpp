/*
 * Checks the constant squash, sway and palette tables that the cube is drawn from, with no machine
 * running. The squash tables are read as screen rows through one helper, first for their general
 * shape, then at sample rows, then for the order in which frames pick them. The sway wave and the
 * palette are checked by repeats, extremes and chosen colours. The tests only read constants, so
 * they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "parts/showtwo/wobble_cube/tables/wobble_tables.h"

namespace {

using namespace wobble_cube;

// Entries are byte offsets at 80 bytes a row. Integer division cuts toward zero, so negative rows
// come out right only while every entry is a multiple of 80, which the first test asserts.
int row(std::size_t t, std::size_t y) { return squash_tables[t][y] / 80; }

TEST(SquashTables, FirstTwoAreShiftsAndEveryTableStepsByNoneOrOneRow) {
  for (std::size_t y = 0; y < kSquashRows; ++y) {
    ASSERT_EQ(squash_tables[0][y], (static_cast<int>(y) - 100) * 80) << y;
    ASSERT_EQ(squash_tables[1][y], (static_cast<int>(y) - 99) * 80) << y;
  }
  for (std::size_t t = 0; t < kSquashTables; ++t) {
    for (std::size_t y = 0; y < kSquashRows; ++y) ASSERT_EQ(squash_tables[t][y] % 80, 0) << t << " " << y;
    for (std::size_t y = 1; y < kSquashRows; ++y) {
      // A step of 0 puts two projected rows on one screen row, which is how a table squeezes. A
      // larger step would skip a screen row and a negative one would fold the picture back.
      const int step = row(t, y) - row(t, y - 1);
      ASSERT_TRUE(step == 0 || step == 1) << t << " " << y;
    }
    if (t >= 2) {
      EXPECT_EQ(row(t, 0), 4 * static_cast<int>(t) - 104) << t;
    }
  }
}

TEST(SquashTables, TellingRows) {
  struct Case {
    std::size_t table;
    int at0, at132, at220, at307, at350, distinct;
  } cases[] = {
      {0, -100, 32, 120, 207, 250, 351}, {1, -99, 33, 121, 208, 251, 351}, {2, -96, 35, 121, 207, 249, 346},
      {10, -64, 53, 123, 202, 236, 301}, {20, -24, 75, 131, 197, 220, 245}, {30, 16, 95, 143, 189, 204, 189},
      {38, 48, 109, 155, 181, 192, 145}, {41, 60, 113, 159, 177, 187, 128},
  };
  for (const Case& c : cases) {
    const std::size_t t = c.table;
    EXPECT_EQ(row(t, 0), c.at0) << t;
    EXPECT_EQ(row(t, 132), c.at132) << t;
    EXPECT_EQ(row(t, 220), c.at220) << t;
    EXPECT_EQ(row(t, 307), c.at307) << t;
    EXPECT_EQ(row(t, 350), c.at350) << t;
    // Equal offsets collapse in the set, so its size is the number of screen rows the table
    // reaches: 351 when no two rows share one, 128 in table 41.
    std::set<std::int16_t> rows(squash_tables[t].begin(), squash_tables[t].end());
    EXPECT_EQ(static_cast<int>(rows.size()), c.distinct) << t;
  }
}

TEST(SquashTables, SqueezeDeepensWithTheTableAndKeepsTheCubesRowsInTheBox) {
  for (std::size_t t = 2; t < kSquashTables; ++t) {
    const int span = row(t, 350) - row(t, 0);
    EXPECT_LT(span, row(t - 1, 350) - row(t - 1, 0)) << t;
    // The cube's projected rows 132 to 307 stay on screen rows 32 to 207.
    EXPECT_GE(row(t, 132), 32) << t;
    EXPECT_LE(row(t, 307), 207) << t;
  }
}

TEST(SquashCycle, RunsFromTable19ThroughTheCycleWithoutTables39To41) {
  EXPECT_EQ(squash_sequence[0], 19);
  std::set<int> used;
  // A frame moves four entries along the sequence, so only every fourth entry picks a table. The
  // last check covers the entries in between as well.
  for (std::size_t i = 0; i < kSquashSequenceEntries; i += 4) used.insert(squash_sequence[i]);
  EXPECT_EQ(*used.begin(), 0);
  EXPECT_EQ(*used.rbegin(), 38);
  EXPECT_EQ(*std::max_element(squash_sequence.begin(), squash_sequence.end()), 38);
}

TEST(RowSway, ThreeCopiesOfOneWaveOfAmplitude20) {
  // The index is the phase plus the projected row, so the copies let it run past 201 without
  // wrapping.
  for (std::size_t j = 0; j < 201; ++j) {
    ASSERT_EQ(row_sway[j + 201], row_sway[j]) << j;
    ASSERT_EQ(row_sway[j + 402], row_sway[j]) << j;
  }
  EXPECT_EQ(row_sway[0], 0);
  EXPECT_EQ(*std::min_element(row_sway.begin(), row_sway.end()), -20);
  EXPECT_EQ(*std::max_element(row_sway.begin(), row_sway.end()), 19);
}

TEST(CubePalette, StripesAndTheFourRamps) {
  struct Case {
    int colour;
    std::array<std::uint8_t, 3> rgb;
  } cases[] = {{0, {0, 0, 0}},      {1, {0, 15, 18}},    {2, {0, 12, 15}},   {3, {0, 0, 0}},
               {16, {0, 0, 0}},     {20, {14, 13, 15}},  {31, {54, 51, 59}}, {36, {12, 15, 13}},
               {63, {33, 54, 63}},  {68, {15, 15, 12}},  {79, {59, 59, 50}}, {80, {0, 0, 0}}};
  for (const Case& c : cases)
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_EQ(cube_palette[3 * static_cast<std::size_t>(c.colour) + i], c.rgb[i]) << c.colour;
}

}  // namespace
