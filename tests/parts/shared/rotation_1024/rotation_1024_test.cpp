#include <gtest/gtest.h>

#include <cmath>

#include "parts/shared/rotation_1024/copies.h"

namespace {

using namespace rotation_1024;
namespace cp = rotation_1024::copies;

constexpr Fixed fx(std::uint32_t bits) { return static_cast<Fixed>(bits); }

Point whole(int x, int y, int z) { return {to_fixed(x), to_fixed(y), to_fixed(z)}; }

RotationTerms terms(const CosineCopy& c, unsigned a, unsigned b, unsigned cc) {
  return {angle_terms(c, a), angle_terms(c, b), angle_terms(c, cc)};
}

TEST(CosineTables, NamedEntries) {
  EXPECT_EQ(window_cube_cos_table[0], 0xFFFF);
  EXPECT_EQ(window_cube_cos_table[1], 0xFFFE);
  EXPECT_EQ(window_cube_cos_table[2], 65531);
  EXPECT_EQ(window_cube_cos_table[128], 0xB505);
  EXPECT_EQ(window_cube_cos_table[256], 0);
  EXPECT_EQ(quarter_cos_table[0], 0xFFFF);
  EXPECT_EQ(quarter_cos_table[256], 0);
  EXPECT_EQ(letter_quads_cos_table[0], 0xFFFF);
  EXPECT_EQ(letter_quads_cos_table[256], 0);
  EXPECT_EQ(letter_quads_cos_table[512], 0x0001);  // low word of -65535
  for (unsigned i = 2; i <= 256; ++i) {
    ASSERT_EQ(window_cube_cos_table[i], std::lround(65536 * std::cos(2 * M_PI * i / 1024))) << i;
    ASSERT_EQ(quarter_cos_table[i], std::lround(65535 * std::cos(2 * M_PI * i / 1024))) << i;
  }
}

TEST(Cos1024, WindowCubeFoldingAndSigns) {
  const CosineCopy& c = cp::window_cube_cosine;
  EXPECT_EQ(cos1024(c, 0), fx(0x0000FFFF));
  EXPECT_EQ(cos1024(c, 512), fx(0xFFFF0001));
  EXPECT_EQ(cos1024(c, 256), 0);
  EXPECT_EQ(cos1024(c, 768), 0);
  EXPECT_EQ(cos1024(c, 1), fx(0xFFFE));
  EXPECT_EQ(cos1024(c, 1023), fx(0xFFFE));
  EXPECT_EQ(cos1024(c, 640), -0xB505);
  EXPECT_EQ(sin1024(c, 256), fx(0xFFFF));
  EXPECT_EQ(sin1024(c, 768), -0xFFFF);
  EXPECT_EQ(sin1024(c, 0), 0);
  EXPECT_EQ(sin1024(c, 512), 0);
  for (unsigned a = 0; a < 1024; ++a) ASSERT_EQ(sin1024(c, a), cos1024(c, (a + 768) % 1024)) << a;
}

TEST(Cos1024, LetterQuadsReadsTheWholeTurnWithTheSignFromTheIndex) {
  const CosineCopy& c = cp::letter_quads_cosine;
  EXPECT_EQ(cos1024(c, 0), 65535);
  EXPECT_EQ(cos1024(c, 256), 0);
  EXPECT_EQ(cos1024(c, 768), 0);
  EXPECT_EQ(cos1024(c, 512), fx(0xFFFF0001));
  EXPECT_EQ(sin1024(c, 0), 0);
  EXPECT_EQ(sin1024(c, 256), 65535);
  for (unsigned i = 0; i < 1024; ++i) {
    ASSERT_EQ(cos1024(c, 1024 + i), cos1024(c, i)) << i;
    ASSERT_EQ(cos1024(c, i), std::lround(65535 * std::cos(2 * M_PI * i / 1024))) << i;
    // The three lights' quarter wave folds to the same values.
    ASSERT_EQ(cos1024(cp::three_lights_cosine, i), cos1024(c, i)) << i;
  }
}

TEST(RotatePoints, AllAnglesZeroIsTheIdentityScaledBelowOne) {
  const RotationTerms t = terms(cp::window_cube_cosine, 0, 0, 0);
  const Point r = rotate_point(cp::window_cube_rotation, t, whole(-40, 40, -40));
  // Each product is floored: 40 * 65535/65536 per rotation that touches it.
  EXPECT_EQ(r, (Point{-2621361, 2621360, -2621360}));
  // The three lights' view of it, in whole units: positive coordinates lose one.
  const Point l = rotate_point(cp::three_lights_rotation, terms(cp::three_lights_cosine, 0, 0, 0), whole(40, 40, -40));
  EXPECT_EQ(l.x >> 16, 39);
  EXPECT_EQ(l.y >> 16, 39);
  EXPECT_EQ(l.z >> 16, -40);
}

TEST(RotatePoints, EachStepReflectsZ) {
  // A quarter turn of A takes y into z1 (y1 = 0); B = 0 then reflects it: z2 = -z1.
  const CosineCopy& c = cp::window_cube_cosine;
  const Point r = rotate_point(cp::window_cube_rotation, terms(c, 256, 0, 0), whole(0, 10, 0));
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(r.z, -655360 + 20);  // 10 x 65535/65536, floored twice, then negated
  // A = 0 alone reflects z: (0, 0, 10) at A = 0, B = a quarter turn lands on x.
  const Point q = rotate_point(cp::window_cube_rotation, terms(c, 0, 256, 0), whole(0, 0, 10));
  EXPECT_LT(q.x, 0);  // z1 = -10, x2 = sB z1
}

TEST(RotatePoints, LetterQuadsExchangeEqualsTurningBy256MinusT) {
  const CosineCopy& c = cp::letter_quads_cosine;
  const Point p = whole(-290, 90, -10);
  for (unsigned a : {0u, 1u, 100u, 449u}) {
    for (unsigned b : {0u, 2u, 898u}) {
      const Point exchanged = rotate_point(cp::letter_quads_rotation, terms(c, a, b, a), p);
      const Point turned = rotate_point(RotationCopy{}, terms(c, 256 - a + 1024, 256 - b + 1024, 256 - a + 1024), p);
      ASSERT_EQ(exchanged, turned) << a << " " << b;
    }
  }
  // All angles 0 map (x, y, z) to about (-z, y, x): (0, 0, -10) to (about 10, 0, 0).
  const Point r = rotate_point(cp::letter_quads_rotation, terms(c, 0, 0, 0), whole(0, 0, -10));
  EXPECT_EQ((r.x + 0x8000) >> 16, 10);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ((r.z + 0x8000) >> 16, 0);
}

TEST(ProjectPoints, WindowCubeCornersAtAnglesZero) {
  const RotationTerms t = terms(cp::window_cube_cosine, 0, 0, 0);
  const Point corners[] = {whole(-40, 40, -40), whole(40, -40, -40)};
  Point rotated[2];
  ScreenPoint screen[2];
  rotate_points(cp::window_cube_rotation, t, corners, rotated);
  project_points(cp::window_cube_projection, rotated, screen);
  EXPECT_EQ(screen[0], (ScreenPoint{85, 77}));
  EXPECT_EQ(screen[1], (ScreenPoint{171, 163}));
}

TEST(ProjectPoints, RoundsHalvesUp) {
  const Fixed unit = 1 << 24;  // a divisor of 256.0 makes q equal to the value
  EXPECT_EQ(projected_offset(0x7FFF, unit), 0);
  EXPECT_EQ(projected_offset(0x8000, unit), 1);
  EXPECT_EQ(projected_offset(-0x8000, unit), 0);
  EXPECT_EQ(projected_offset(-0x8001, unit), -1);
  // The letter quads' figures: divisor 512, centre row 100.
  const ProjectionCopy lq = cp::letter_quads_projection(40);
  EXPECT_EQ(project_point(lq, whole(1, 0, 0)), (ScreenPoint{41, 100}));
  EXPECT_EQ(project_point(lq, whole(-1, 0, 0)), (ScreenPoint{40, 100}));
  EXPECT_EQ(project_point(lq, whole(0, 1, 0)), (ScreenPoint{40, 99}));
  EXPECT_EQ(project_point(lq, whole(0, -1, 0)), (ScreenPoint{40, 100}));
  EXPECT_EQ(project_point(lq, whole(10, 0, 0)), (ScreenPoint{45, 100}));
  // The three lights start on the window cube's divisor and centre.
  EXPECT_EQ(cp::three_lights_projection(20, 120).depth_offset, cp::window_cube_projection.depth_offset);
}

TEST(ProjectPoints, DegenerateDivisorsSaturateInsteadOfFaulting) {
  const ProjectionCopy c = cp::window_cube_projection;
  const Fixed at_eye = -c.depth_offset;  // Z that makes the divisor 0
  EXPECT_EQ(project_point(c, {0, 0, at_eye}), (ScreenPoint{128, 120}));
  const ScreenPoint right = project_point(c, {to_fixed(5), to_fixed(5), at_eye});
  EXPECT_EQ(right.column, static_cast<std::int16_t>(128 + static_cast<std::int16_t>(0x8000)));
  // A tiny divisor whose quotient would not fit in 32 bits.
  const ScreenPoint far = project_point(c, {to_fixed(-100), 0, at_eye + 1});
  EXPECT_EQ(far.column, static_cast<std::int16_t>(128 + static_cast<std::int16_t>(0x8000)));
  // Behind the viewer the point comes out mirrored, as the division gives it.
  EXPECT_EQ(project_point(c, {to_fixed(10), 0, at_eye - to_fixed(256)}), (ScreenPoint{118, 120}));
}

}  // namespace
