/*
 * Checks the palette rule, the stored colours and the generated picture separately. Together they
 * rest on one split: the picture uses colours 128 to 255, and colours 0 to 127 are their grey
 * twins, 128 lower, computed by make_grey_half.
 */
#include <gtest/gtest.h>

#include "assets/quads_picture/quads_picture.h"
#include "parts/showtwo/letter_quads/quads_palette.h"

namespace {

using Rgb = std::array<int, 3>;
// A colour takes three bytes, so colour i begins at byte 3 * i.
Rgb colour(const frame::vga::DacPalette& p, int i) { return {p[3 * i], p[3 * i + 1], p[3 * i + 2]}; }

TEST(GreyHalf, TwinsAreTheThirdOfTheSumPlusFiveCappedAt63) {
  const struct {
    Rgb colour, twin;
  } cases[] = {
      {{0, 0, 0}, {5, 5, 5}},        // a sum of 0 still gets 5
      {{57, 35, 0}, {35, 35, 35}},   // 92 / 3 = 30, plus 5
      {{63, 63, 63}, {63, 63, 63}},  // 68 capped
      {{1, 1, 0}, {5, 5, 5}},        // 2 / 3 truncates to 0
      {{60, 60, 57}, {63, 63, 63}},  // 59 + 5 capped
  };
  for (const auto& c : cases) {
    frame::vga::DacPalette p{};
    // The whole upper half gets the same colour, so both ends of the lower half, the twins of 128
    // and 255, must show the same grey.
    for (int i = 128; i < 256; ++i)
      for (int k = 0; k < 3; ++k) p[static_cast<std::size_t>(3 * i + k)] = static_cast<std::uint8_t>(c.colour[k]);
    letter_quads::make_grey_half(p);
    EXPECT_EQ(colour(p, 0), c.twin);
    EXPECT_EQ(colour(p, 127), c.twin);
    EXPECT_EQ(colour(p, 128), c.colour);  // the stored half is left alone
  }
}

TEST(StoredColours, TheRampsEndPointsAndSingleColours) {
  const auto p = letter_quads::stored_target_palette();
  for (int i = 128; i <= 155; ++i) ASSERT_EQ(colour(p, i), (Rgb{0, 0, 0})) << i;
  const std::pair<int, Rgb> exact[] = {
      {156, {2, 2, 2}},   {157, {0, 0, 16}}, {166, {0, 0, 2}},  {167, {4, 4, 4}},  {168, {57, 34, 1}},
      {208, {0, 0, 1}},   {209, {57, 35, 0}}, {236, {34, 4, 0}}, {237, {25, 0, 0}}, {245, {4, 0, 0}},
      {246, {36, 7, 0}},  {255, {12, 0, 0}},
  };
  for (const auto& [i, c] : exact) EXPECT_EQ(colour(p, i), c) << i;
  // Starts at byte 384, the red of colour 128, and goes through the upper half to its last byte.
  for (int i = 3 * 128; i < 768; ++i) ASSERT_LE(p[static_cast<std::size_t>(i)], 57) << i;
  // The violet and blue inside the sky ramp.
  EXPECT_GT(colour(p, 184)[2], colour(p, 184)[1]);
  EXPECT_GT(colour(p, 192)[2], colour(p, 192)[0]);
}

TEST(QuadsPicture, FullScreenInThePicturesOwnColours) {
  const auto picture = assets::quads_picture::make_quads_picture();
  ASSERT_EQ(picture.size(), 64000u);
  int used[256] = {};
  for (std::uint8_t c : picture) ++used[c];
  for (int c = 0; c < 128; ++c) ASSERT_EQ(used[c], 0) << c;  // grey twins come only from the letters
  int distinct = 0;
  for (int c = 128; c < 256; ++c) distinct += used[c] > 0;
  EXPECT_GT(distinct, 90);  // sky, sun, mountains, grid: most of the ramps in use
  // Made a second time, the picture must come out identical, so it can't depend on chance or on
  // leftover state.
  EXPECT_EQ(picture, assets::quads_picture::make_quads_picture());
}

}  // namespace
