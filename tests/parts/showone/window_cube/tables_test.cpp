/*
 * Checks stored tables as plain numbers, with no machine running. Path and wave entries count rows
 * in units of 256, so the helpers divide by 256, while lens entries address a 50 by 50 square as
 * row * 50 + column.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "parts/showone/window_cube/tables/stored_tables.h"

namespace {

using namespace window_cube;

int path_row(std::size_t i) { return lens_path[i] / 256; }

TEST(LensPath, BouncesSymmetricallyInSmallSteps) {
  EXPECT_EQ(path_row(0), 76);
  EXPECT_EQ(path_row(1), 73);
  EXPECT_EQ(path_row(44), 0);
  for (std::size_t t = 1; t < 44; ++t) ASSERT_EQ(lens_path[88 - t], lens_path[t]) << t;
  // The modulo also checks the step from the last entry back to the first, so the path can be
  // repeated without a jump.
  for (std::size_t i = 0; i < kLensPathEntries; ++i)
    ASSERT_LE(std::abs(path_row(i) - path_row((i + 1) % kLensPathEntries)), 3) << i;
}

TEST(LensTable, IdentityRingSymmetryAndMagnification) {
  auto entry = [](int r, int c) { return lens_table[static_cast<std::size_t>(r * 50 + c)]; };
  int rmin = 50, rmax = -1;
  for (int r = 0; r < 50; ++r)
    for (int c = 0; c < 50; ++c) {
      const int d2 = (r - 25) * (r - 25) + (c - 25) * (c - 25);
      const LensEntry e = entry(r, c);
      ASSERT_EQ(e.inside, d2 < 400 ? 1 : 0) << r << "," << c;
      // Leaving here also keeps the mirrored index below in the table: row 0 would mirror to row
      // 50, but inside rows run from 6 to 44, since 19 * 19 = 361 is below 400 and 20 * 20 is not.
      if (d2 >= 400) {
        ASSERT_EQ(e.source, r * 50 + c) << r << "," << c;
        continue;
      }
      rmin = std::min(rmin, r);
      rmax = std::max(rmax, r);
      // Point-symmetric about the centre.
      const LensEntry m = entry(50 - r, 50 - c);
      ASSERT_EQ(m.source / 50, 50 - e.source / 50) << r << "," << c;
      ASSERT_EQ(m.source % 50, 50 - e.source % 50) << r << "," << c;
      // The source lies between the centre and the pixel.
      const int sr = e.source / 50 - 25, sc = e.source % 50 - 25;
      ASSERT_LE(sr * sr + sc * sc, d2) << r << "," << c;
    }
  EXPECT_EQ(rmin, 6);
  EXPECT_EQ(rmax, 44);
  // Along the centre row, d columns from the centre on either side.
  constexpr int kS[21] = {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 5, 5, 6, 7, 8, 9, 11, 20};
  // At d = 20 the pixel is already outside the disc, so it maps to itself.
  for (int d = 1; d <= 20; ++d) {
    EXPECT_EQ(entry(25, 25 + d).source, 25 * 50 + 25 + kS[d]) << d;
    EXPECT_EQ(entry(25, 25 - d).source, 25 * 50 + 25 - kS[d]) << d;
  }
}

TEST(ScrollWave, BandRows) {
  auto row = [](int r, int c) { return 140 + scroll_wave[static_cast<std::size_t>(64 * r + c)] / 256; };
  EXPECT_EQ(row(0, 0), 147);
  // Column 16 is the crest, 7 + 5 = 12, and band row 14 adds 14: 140 + 26 = 166.
  EXPECT_EQ(row(14, 16), 166);
  EXPECT_EQ(row(0, 48), 142);
  int lo = 1000, hi = 0;
  for (int r = 0; r < 15; ++r)
    for (int c = 0; c < 64; ++c) lo = std::min(lo, row(r, c)), hi = std::max(hi, row(r, c));
  EXPECT_EQ(lo, 142);
  EXPECT_EQ(hi, 166);
  // 7 + 5 sin(2 pi c / 64), rounded, as stored.
  for (int c = 0; c < 64; ++c)
    ASSERT_NEAR(kScrollWaveRows[static_cast<std::size_t>(c)], 7 + 5 * std::sin(2 * M_PI * c / 64), 0.62) << c;
}

}  // namespace
