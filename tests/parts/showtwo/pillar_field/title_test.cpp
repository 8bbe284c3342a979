/*
 * Checks the title picture and the palette it is shown with. Picture bytes stay below 128: values
 * under 32 are the ground and its effects, the rest letters. The palette opens with the title's
 * own colours and holds the pillar ramps from 128 on, so the two share one palette without
 * overlapping.
 */
#include <gtest/gtest.h>

#include <set>

#include "assets/pillar_title/pillar_title.h"
#include "parts/showtwo/pillar_field/pillar_palette.h"

namespace {

using namespace assets::pillar_title;

TEST(TitlePicture, LettersFillTheirSpansOnTheirRowsOverASpeckledGround) {
  const TitlePicture p = make_title_picture();
  // Starts outside the picture, so the first letter pixel replaces each value and a missing word
  // fails the checks below.
  int min_x[2] = {999, 999}, max_x[2] = {-1, -1}, min_y = 99, max_y = -1;
  std::set<int> ground;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int c = p[static_cast<std::size_t>(y * kWidth + x)];
      ASSERT_LT(c, 128);
      if (c < 32) {  // ground, shadow, glow
        ground.insert(c);
        continue;
      }
      // Column 162 lies in the gap between the words, which end at 154 and begin at 169.
      const int w = x < 162 ? 0 : 1;
      min_x[w] = std::min(min_x[w], x);
      max_x[w] = std::max(max_x[w], x);
      min_y = std::min(min_y, y);
      max_y = std::max(max_y, y);
    }
  }
  EXPECT_EQ(min_x[0], 9);
  EXPECT_EQ(max_x[0], 154);
  EXPECT_EQ(min_x[1], 169);
  EXPECT_EQ(max_x[1], 310);
  EXPECT_EQ(min_y, 4);
  EXPECT_EQ(max_y, 34);
  EXPECT_TRUE(ground.count(kGround));
  EXPECT_GE(ground.size(), 10u);  // speckled, not flat
  EXPECT_EQ(p, make_title_picture());  // the same bytes every time
}

TEST(PillarPalette, TitleColoursRampsBlackAndWhite) {
  const auto& p = pillar_field::pillar_palette();
  // Three bytes make a colour: number 143 is bytes 429 to 431.
  const auto colour = [&](int i) { return std::array<int, 3>{p[3 * i], p[3 * i + 1], p[3 * i + 2]}; };
  EXPECT_EQ(colour(0), (std::array<int, 3>{1, 7, 13}));
  for (std::uint8_t v : p) ASSERT_LE(v, 63);
  // Each ramp rises to its peak and falls back the same way.
  for (int base : {128, 160, 192})
    for (int i = 0; i < 16; ++i) ASSERT_EQ(colour(base + i), colour(base + 31 - i)) << base << "+" << i;
  EXPECT_EQ(colour(128), (std::array<int, 3>{34, 0, 23}));
  EXPECT_EQ(colour(143), (std::array<int, 3>{58, 17, 58}));
  EXPECT_EQ(colour(160), (std::array<int, 3>{0, 21, 33}));
  EXPECT_EQ(colour(175), (std::array<int, 3>{63, 63, 63}));
  EXPECT_EQ(colour(199), (std::array<int, 3>{63, 50, 28}));
  for (int i = 224; i < 255; ++i) ASSERT_EQ(colour(i), (std::array<int, 3>{0, 0, 0})) << i;
  EXPECT_EQ(colour(255), (std::array<int, 3>{63, 63, 63}));
  const auto title = make_title_colours();
  EXPECT_TRUE(std::equal(title.begin(), title.end(), p.begin()));
}

}  // namespace
