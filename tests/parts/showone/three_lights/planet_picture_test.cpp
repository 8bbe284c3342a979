/*
 * Pins down the layout and palette of the planet picture without comparing it byte for byte.
 * Colour ranges identify the motifs: box_of scans the 256 by 256 picture for a range and returns
 * the bounding box and pixel count, which the layout test holds against expected positions. The
 * second test checks the palette that gives those colours their shades.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "assets/pictures/planet/planet_picture.h"

namespace {

namespace planet = assets::planet;

struct Box {
  // The box starts inside out, so the first pixel added sets all four sides. If no pixel matches,
  // it stays that way with a count of 0.
  int left = 256, top = 256, right = -1, bottom = -1;
  int count = 0;
  void add(int x, int y) {
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
    ++count;
  }
};

// Where the pixels of colours first..last lie.
Box box_of(int first, int last) {
  Box b;
  const auto& p = planet::planet_picture();
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const int c = p[static_cast<std::size_t>(y * 256 + x)];
      if (c >= first && c <= last) b.add(x, y);
    }
  return b;
}

TEST(PlanetPicture, LayoutOfItsMotifs) {
  const auto& p = planet::planet_picture();
  EXPECT_TRUE(std::all_of(p.begin(), p.end(), [](std::uint8_t c) { return c < 128; }));
  EXPECT_TRUE(std::all_of(p.begin() + 200 * 256, p.end(), [](std::uint8_t c) { return c == planet::kBackground; }));
  const auto background = std::count(p.begin(), p.end(), planet::kBackground);
  EXPECT_GT(background, 65536 * 40 / 100);
  EXPECT_LT(background, 65536 / 2);

  const Box rim = box_of(planet::kRimBlues, planet::kRimBlues + 4);  // the planet's edge
  EXPECT_EQ(rim.left, 3);
  EXPECT_EQ(rim.right, 207);
  EXPECT_EQ(rim.top, 2);
  EXPECT_EQ(rim.bottom, 199);

  // This range runs from the flare shades through the second pale yellow, so it relies on those
  // colour numbers lying in ascending order.
  const Box flare = box_of(planet::kFlareShades, planet::kPaleYellows + 1);
  EXPECT_GT(flare.count, 500);
  EXPECT_GE(flare.left, 0);
  EXPECT_LE(flare.right, 78);
  EXPECT_GE(flare.top, 126);
  EXPECT_GT(box_of(planet::kPaleYellows, planet::kPaleYellows + 1).count, 20);

  Box bolt = box_of(planet::kBoltShades, planet::kBoltShades + 11);
  const Box core = box_of(planet::kBoltCore, planet::kBoltCore + 1);
  // An empty box would satisfy the position limits below, as its left side is 256 and its bottom
  // -1, so the count has to be checked as well.
  EXPECT_GT(core.count, 100);
  for (const Box& b : {bolt, core}) {
    EXPECT_GE(b.left, 182);
    EXPECT_GE(b.top, 60);
    EXPECT_LE(b.bottom, 199);
  }

  int stars = 0;  // white pixels off the planet, at the top right
  for (int y = 0; y < 60; ++y)
    for (int x = 180; x < 256; ++x) stars += p[static_cast<std::size_t>(y * 256 + x)] == planet::kPlanetWhite;
  EXPECT_GE(stars, 5);
}

TEST(PlanetPicture, PaletteFixedColoursAndRange) {
  const auto& pal = planet::picture_palette();
  // The DAC holds six bits per component, so 63 is full brightness.
  EXPECT_TRUE(std::all_of(pal.begin(), pal.end(), [](std::uint8_t c) { return c <= 63; }));
  EXPECT_EQ(pal[0], 63);
  EXPECT_EQ(pal[1], 63);
  EXPECT_EQ(pal[2], 63);
  EXPECT_EQ(pal[3 * 94], 0);
  EXPECT_EQ(pal[3 * 94 + 1], 0);
  EXPECT_EQ(pal[3 * 94 + 2], 0);
  // The planet's ramp darkens from white to dark blue, blue over red.
  for (int c = 1; c <= planet::kPlanetDarkest; ++c) {
    // Neighbouring shades may have equal blue; only a brighter step is an error.
    EXPECT_LE(pal[3 * c + 2], pal[3 * (c - 1) + 2]) << c;
    EXPECT_GE(pal[3 * c + 2], pal[3 * c]) << c;
  }
}

}  // namespace
