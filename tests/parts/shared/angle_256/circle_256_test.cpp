/*
 * Checks the sine table against named angles and a computed sine, with the cosine read from the
 * same table at kCosineOffset.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "parts/shared/angle_256/circle_256.h"

namespace {

using angle_256::circle_256;
using angle_256::kCosineOffset;

// Unrounded reference with amplitude 256: angle 32 gives about 181.02, which the table holds as
// 181.
double sine(double i) { return 256 * std::sin(2 * M_PI * i / 256); }

TEST(Circle256, SineAndCosineAtNamedAngles) {
  struct Case {
    std::size_t angle;
    int sin, cos;
  };
  const Case cases[] = {{0, 0, 256}, {32, 181, 181}, {64, 256, 0}, {96, 181, -181},
                        {128, 0, -256}, {192, -256, 0}, {224, -181, 181}, {255, -6, 256}};
  for (const Case& c : cases) {
    EXPECT_EQ(circle_256[c.angle], c.sin) << c.angle;
    EXPECT_EQ(circle_256[c.angle + kCosineOffset], c.cos) << c.angle;
  }
  // The rotozoom's farthest read: the cosine of angle 255 plus an eighth of a turn.
  EXPECT_EQ(circle_256[255 + kCosineOffset + 32], circle_256[31 + kCosineOffset]);
}

TEST(Circle256, RoundedSineOverTheTurnThenRepeats) {
  for (std::size_t i = 0; i < 256; ++i)
    ASSERT_LE(std::fabs(circle_256[i] - sine(static_cast<double>(i))), 0.5) << i;
  // The entries past one turn must repeat the first 256, so that an angle plus an offset can be
  // read without wrapping.
  for (std::size_t i = 256; i < circle_256.size(); ++i) ASSERT_EQ(circle_256[i], circle_256[i - 256]) << i;
}

}  // namespace
