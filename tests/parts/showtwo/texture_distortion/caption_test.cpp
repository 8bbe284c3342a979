/*
 * Checks the part's built-in data without running it: the caption strip, the palette the fade aims
 * at and the order in which the dissolve clears blocks. Each table is scanned whole for the rules
 * the part relies on, with a few exact entries as anchors.
 */
#include <gtest/gtest.h>

#include <set>

#include "parts/showtwo/texture_distortion/part_data.h"
#include "parts/showtwo/texture_distortion/texture_distortion.h"

namespace {

using namespace texture_distortion;

TEST(DistortionData, CaptionStripLayout) {
  int glyph_pixels = 0;
  // Both start outside the strip, so the first lit pixel replaces them.
  int first_row = kCaptionHeight, last_row = -1;
  std::set<int> rows_used;
  for (int row = 0; row < kCaptionHeight; ++row) {
    for (int c = 0; c < kCaptionWidth; ++c) {
      const std::uint8_t v = caption_strip[static_cast<std::size_t>(row * kCaptionWidth + c)];
      ASSERT_TRUE(v == 0 || v == 254) << row << "," << c;
      if (v == 0) continue;
      ++glyph_pixels;
      // The blank columns at either side let the strip, redrawn one pixel further on, wipe the
      // edge it showed before.
      EXPECT_GE(c, 2);
      EXPECT_LE(c, 8);
      rows_used.insert(row);
      first_row = std::min(first_row, row);
      last_row = std::max(last_row, row);
    }
  }
  EXPECT_EQ(glyph_pixels, 559);
  EXPECT_EQ(first_row, 2);
  EXPECT_EQ(last_row, 159);
  // DISTORTION in rows 2..83, TEXTURE in 95..159, nothing between.
  for (int row = 84; row <= 94; ++row) EXPECT_EQ(rows_used.count(row), 0u) << row;
  EXPECT_EQ(rows_used.count(83), 1u);
  EXPECT_EQ(rows_used.count(95), 1u);
  // Letters have one blank row between them: 10 + 7 letters leave 9 + 6 gaps.
  int gaps = 0;
  // Counts single blank rows with lit rows on both sides. The eleven blank rows between the words
  // do not count, since none of them has two lit neighbours.
  for (int row = 3; row < 159; ++row)
    if (!rows_used.count(row) && rows_used.count(row - 1) && rows_used.count(row + 1)) ++gaps;
  EXPECT_EQ(gaps, 15);
}

TEST(DistortionData, TargetPaletteTellingRows) {
  const auto colour = [](int i) {
    return std::array<int, 3>{target_palette[3 * i], target_palette[3 * i + 1], target_palette[3 * i + 2]};
  };
  EXPECT_EQ(colour(0), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(colour(1), (std::array<int, 3>{0, 0, 4}));
  EXPECT_EQ(colour(2), (std::array<int, 3>{0, 0, 8}));
  EXPECT_EQ(colour(10), (std::array<int, 3>{4, 8, 8}));
  EXPECT_EQ(colour(50), (std::array<int, 3>{20, 20, 36}));
  EXPECT_EQ(colour(100), (std::array<int, 3>{40, 36, 48}));
  EXPECT_EQ(colour(129), (std::array<int, 3>{56, 60, 60}));
  EXPECT_EQ(colour(130), (std::array<int, 3>{60, 60, 60}));
  std::set<std::array<int, 3>> seen;
  int blue_led = 0, brightness_rises = 0;
  for (int i = 0; i < 256; ++i) {
    const auto c = colour(i);
    // The unused black entries leave the loop here, so the test for repeats applies to colours 0
    // to 130 alone.
    if (i > 130) {
      EXPECT_EQ(c, (std::array<int, 3>{0, 0, 0})) << i;
      continue;
    }
    for (int v : c) {
      EXPECT_EQ(v % 4, 0) << i;
      EXPECT_LE(v, 60) << i;
    }
    EXPECT_TRUE(seen.insert(c).second) << "colour " << i << " repeats";
    // Ties count as blue, so greys are included.
    blue_led += c[2] >= c[0] && c[2] >= c[1];
    if (i > 0) {
      const auto p = colour(i - 1);
      brightness_rises += c[0] + c[1] + c[2] >= p[0] + p[1] + p[2];
    }
  }
  EXPECT_GT(blue_led, 100);
  EXPECT_GT(brightness_rises, 90);  // roughly from dark to light
}

TEST(DistortionData, BlockOrderIsAPermutation) {
  // 64 different block numbers from 0 up with 63 the largest leave no gap. A repeated entry would
  // mean some other block is never cleared.
  std::set<int> blocks(block_order.begin(), block_order.end());
  EXPECT_EQ(blocks.size(), 64u);
  EXPECT_EQ(*blocks.rbegin(), 63);
  EXPECT_EQ(block_order[0], 37);
  EXPECT_EQ(block_order[63], 63);
}

}  // namespace
