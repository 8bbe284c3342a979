#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "parts/showone/maze_walk/tables/column_tables.h"
#include "parts/showone/maze_walk/tables/maze_data.h"
#include "parts/showone/maze_walk/tables/maze_palette.h"
#include "parts/showone/maze_walk/tables/ray_tables.h"

namespace {

using namespace maze_walk;

TEST(MazeTables, HeightsAndTextureStepsAtNamedDistances) {
  struct Row {
    std::size_t d;
    std::uint16_t height;
    std::uint32_t step, start;
  };
  const Row rows[] = {
      {0, 1024, 4096, 0},          {1, 1024, 4096, 1605632},  // (1024 - 240) / 2 rows of 1/16: 24.5
      {11, 1024, 4096, 1605632},   {12, 1000, 4194, 1593720},
      {49, 245, 17119, 42797},     {50, 240, 17476, 0},         // heights of 240 and less start at row 0
      {64, 187, 22429, 0},         {192, 62, 67650, 0},          // halves rounded down
      {320, 37, 113359, 0},        {960, 12, 349525, 0},
      {1142, 11, 381300, 0},       {1200, 10, 419430, 0},        {2039, 10, 419430, 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(height_table[r.d], r.height) << r.d;
    EXPECT_EQ(texture_step_table[r.d], r.step) << r.d;
    EXPECT_EQ(texture_start_table[r.d], r.start) << r.d;
  }
  // Past the height table the steps keep the height of 10.
  EXPECT_EQ(texture_step_table[2040], 419430u);
  EXPECT_EQ(texture_step_table[4096], 419430u);
  EXPECT_EQ(texture_start_table[4096], 0u);
}

TEST(MazeTables, ShadesPlanesAndPalette) {
  EXPECT_EQ(shade_table[0], 0);
  EXPECT_EQ(shade_table[14], 224);
  EXPECT_EQ(shade_table[15], 240);
  EXPECT_EQ(shade_table[215], 240);
  EXPECT_EQ(column_plane_masks, (std::array<std::uint8_t, 4>{1, 2, 4, 8}));

  const auto colour = [](int i) {
    return std::array<int, 3>{maze_palette[3 * i], maze_palette[3 * i + 1], maze_palette[3 * i + 2]};
  };
  for (int k = 0; k < 16; ++k) EXPECT_EQ(colour(16 * k), (std::array<int, 3>{0, 0, 0})) << k;
  EXPECT_EQ(colour(1), (std::array<int, 3>{40, 18, 0}));
  EXPECT_EQ(colour(8), (std::array<int, 3>{20, 45, 20}));
  EXPECT_EQ(colour(16 * 2 + 9), (std::array<int, 3>{16, 38, 14}));
  EXPECT_EQ(colour(16 * 14 + 7), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(colour(255), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(*std::max_element(maze_palette.begin(), maze_palette.end()), 45);
}

TEST(MazeTables, RayTablesRoundToNearestAndZeroTheirPoles) {
  EXPECT_EQ(column_cosine_table[0], 56756);
  EXPECT_EQ(column_cosine_table[128], 65536);
  EXPECT_EQ(column_cosine_table[255], column_cosine_table[1]);
  EXPECT_EQ(tan_table[192], 65536);
  EXPECT_EQ(cot_table[192], 65536);
  EXPECT_EQ(inverse_sine_table[384], 65536);
  EXPECT_EQ(inverse_sine_table[192], inverse_sine_table[192 + 384]);
  for (std::size_t i : {384u, 1152u}) EXPECT_EQ(tan_table[i], 0) << i;
  for (std::size_t i : {0u, 768u}) EXPECT_EQ(cot_table[i], 0) << i;
  for (std::size_t i : {385u, 1153u}) EXPECT_EQ(y_step_table[i], 0) << i;
  for (std::size_t i : {0u, 768u}) EXPECT_EQ(x_step_table[i], 0) << i;
  for (std::size_t i : {0u, 768u, 1536u}) EXPECT_EQ(inverse_sine_table[i], 0) << i;
  // The step tables take the angle i - 1 in their cosine.
  const double theta = 2 * std::acos(-1.0) / 1536;
  EXPECT_EQ(y_step_table[1], std::lround(64 * 65536 * std::sin(theta)));
  EXPECT_EQ(y_step_table[384], std::lround(64 * 65536 / std::cos(383 * theta)));
  EXPECT_EQ(x_step_table[1], std::lround(64 * 65536 / std::sin(theta)));
}

TEST(MazeTables, WallMapsAreWalledRoundTheBorderAndHoldTheirCounts) {
  std::array<int, 6> x_counts{}, y_counts{};
  for (int r = 0; r < 64; ++r) {
    for (int l = 0; l < 64; ++l) {
      const std::uint16_t vx = wall_map_x[static_cast<std::size_t>(64 * r + l)];
      const std::uint16_t hy = wall_map_y[static_cast<std::size_t>(64 * l + r)];  // line l, column r
      ASSERT_LE(vx, 5);
      ASSERT_LE(hy, 5);
      ++x_counts[vx];
      ++y_counts[hy];
      if (r < 2 || r > 61 || l < 3 || l > 61) {
        EXPECT_NE(vx, 0) << "x map row " << r << " line " << l;
      }
      if (l < 3 || l > 61 || r < 2 || r > 61) {
        EXPECT_NE(hy, 0) << "y map line " << l << " column " << r;
      }
    }
  }
  EXPECT_EQ(x_counts, (std::array<int, 6>{1596, 2256, 152, 33, 24, 35}));
  EXPECT_EQ(y_counts, (std::array<int, 6>{1574, 2267, 165, 26, 26, 38}));
}

TEST(MazeTables, CameraPathTellingRows) {
  for (std::size_t n = 0; n <= 5; ++n) EXPECT_EQ(camera_record(n), (CameraRecord{320, 320, 0})) << n;
  // Records 6 to 28 turn on the spot to 258, 16 a record at first, easing to 1.
  int previous_step = 16;
  for (std::size_t n = 6; n <= 28; ++n) {
    const CameraRecord r = camera_record(n);
    const int step = r.heading - camera_record(n - 1).heading;
    EXPECT_EQ(r.x, 320);
    EXPECT_EQ(r.y, 320);
    EXPECT_LE(step, previous_step) << n;
    previous_step = step;
  }
  EXPECT_EQ(camera_record(6).heading, 16);
  EXPECT_EQ(previous_step, 1);
  for (std::size_t n = 28; n <= 36; ++n) EXPECT_EQ(camera_record(n), (CameraRecord{320, 320, 258})) << n;
  EXPECT_EQ(camera_record(37), (CameraRecord{327, 333, 258}));
  // The closing spin.
  for (std::size_t n = 1222; n <= 1303; ++n) {
    const int heading = (1095 - 16 * static_cast<int>(n - 1222) + 1536) % 1536;
    EXPECT_EQ(camera_record(n), (CameraRecord{906, 2464, static_cast<std::uint16_t>(heading)})) << n;
  }
  EXPECT_EQ(camera_record(1303).heading, 1335);
}

TEST(MazeTables, CameraPathMovesInSteadySteps) {
  int stays = 0;
  std::uint16_t min_x = 0xFFFF, max_x = 0, min_y = 0xFFFF, max_y = 0;
  for (std::size_t n = 0; n < kCameraPathRecords; ++n) {
    const CameraRecord r = camera_record(n);
    ASSERT_LT(r.heading, 1536) << n;
    min_x = std::min(min_x, r.x), max_x = std::max(max_x, r.x);
    min_y = std::min(min_y, r.y), max_y = std::max(max_y, r.y);
    if (n == 0) continue;
    const CameraRecord p = camera_record(n - 1);
    const double moved = std::hypot(r.x - p.x, r.y - p.y);
    const int turned = std::abs(r.heading - p.heading);
    EXPECT_LE(std::min(turned, 1536 - turned), 19) << n;
    if (moved == 0) {
      ++stays;
    } else {
      EXPECT_GE(moved, 14.75) << n;
      EXPECT_LE(moved, 17.25) << n;
    }
  }
  EXPECT_EQ(stays, 451);
  // Positions lie in x 149..2815 and y 320..3963. The walk reaches three of
  // those edges; at the bottom its clearance from the border wall at
  // y = 3968 keeps it higher.
  EXPECT_EQ(min_x, 149);
  EXPECT_EQ(max_x, 2815);
  EXPECT_EQ(min_y, 320);
  EXPECT_LE(max_y, 3963);
}

// Distance from (x, y) to the nearest wall face: faces are segments on the
// grid lines, a cell (64 units) long.
double wall_distance(double x, double y) {
  double best = 1e9;
  const int cx = static_cast<int>(x) / 64, cy = static_cast<int>(y) / 64;
  for (int a = std::max(0, cy - 2); a <= std::min(63, cy + 2); ++a)
    for (int b = std::max(0, cx - 2); b <= std::min(63, cx + 2); ++b) {
      const std::size_t i = static_cast<std::size_t>(64 * a + b);
      if (wall_map_x[i]) best = std::min(best, std::hypot(64 * b - x, std::max({64 * a - y, 0.0, y - 64 * a - 64})));
      if (wall_map_y[i]) best = std::min(best, std::hypot(64 * a - y, std::max({64 * b - x, 0.0, x - 64 * b - 64})));
    }
  return best;
}

TEST(MazeTables, WallDistanceOfNamedPoints) {
  // The start stands on a crossing inside its hall; the border wall at line 2
  // (x = 128) and at line 62 (y = 3968) are walls wherever one stands beside them.
  EXPECT_GE(wall_distance(320, 320), 16.0);
  EXPECT_DOUBLE_EQ(wall_distance(130, 1000), 2.0);
  EXPECT_DOUBLE_EQ(wall_distance(2000, 3963), 5.0);
}

// The camera keeps a quarter of a cell from every wall, ahead and sideways,
// turning or not, so that no wall at arm's length swells across the screen.
TEST(MazeTables, CameraKeepsAQuarterCellFromEveryWall) {
  double nearest = 1e9;
  for (std::size_t n = 0; n < kCameraPathRecords; ++n) {
    const CameraRecord r = camera_record(n);
    const double d = wall_distance(r.x, r.y);
    nearest = std::min(nearest, d);
    EXPECT_GE(d, 16.0) << "record " << n << " at " << r.x << "," << r.y;
  }
  RecordProperty("nearest_wall", std::to_string(nearest));
}

}  // namespace
