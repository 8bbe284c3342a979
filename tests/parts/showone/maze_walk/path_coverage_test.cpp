#include <gtest/gtest.h>

#include "parts/showone/maze_walk/ray_caster.h"
#include "parts/showone/maze_walk/tables/column_tables.h"
#include "parts/showone/maze_walk/tables/ray_tables.h"

namespace {

using namespace maze_walk;

// A walk's distance without the 32-bit wrap of the renderer's arithmetic.
double exact_distance(std::uint16_t line, std::uint16_t camera, std::int32_t inverse) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(line - camera)) * static_cast<double>(inverse) / 65536.0;
}

// Every ray of every frame of the walk: it meets a wall within the tables'
// reach, each walk tests at most 31 lines, and the hit it keeps is truly the
// nearer one (no distance wraps past the unsigned compare).
TEST(MazeCoverage, EveryRayOfThePathStaysWithinTheTables) {
  int worst_d = 0, worst_raw = 0, worst_lines = 0;
  for (std::size_t n = 0; n < kCameraPathRecords; ++n) {
    const CameraRecord r = camera_record(n);
    const Camera cam{r.x, r.y, r.heading};
    for (int c = 0; c < 256; ++c) {
      const std::uint16_t a = column_angle(cam.heading, c);
      const ColumnPlan p = plan_column(cam, a, c);
      worst_d = std::max<int>(worst_d, p.corrected);
      worst_raw = std::max<int>(worst_raw, p.raw);
      worst_lines = std::max({worst_lines, p.vertical_lines, p.horizontal_lines});
      ASSERT_LT(p.corrected, kHeightEntries) << "record " << n << " column " << c;
      ASSERT_LT(p.raw, 216 * 32) << "record " << n << " column " << c;
      ASSERT_LE(p.vertical_lines, 31) << "record " << n << " column " << c;
      ASSERT_LE(p.horizontal_lines, 31) << "record " << n << " column " << c;
      if (p.vertical_lines == 0 || p.horizontal_lines == 0) continue;
      const LineHit v = cast_vertical_lines(cam.x, cam.y, a);
      const LineHit h = cast_horizontal_lines(cam.x, cam.y, a);
      const double dv = exact_distance(v.line, cam.x, inverse_sine_table[a + 384u]);
      const double dh = exact_distance(h.line, cam.y, inverse_sine_table[a]);
      ASSERT_LT(p.raw, 32768) << "record " << n << " column " << c;
      ASSERT_LE(p.horizontal ? dh : dv, (p.horizontal ? dv : dh) + 1.0 / 65536)
          << "record " << n << " column " << c << " at " << cam.x << "," << cam.y << " angle " << a << " lines "
          << v.line << "/" << h.line << " tested " << v.lines_tested << "/" << h.lines_tested;
    }
  }
  RecordProperty("worst_corrected_distance", worst_d);
  RecordProperty("worst_raw_distance", worst_raw);
  RecordProperty("worst_lines", worst_lines);
}

// A wall nearer than about 50 units is taller than the screen. In every
// frame of the walk some column's wall must leave rows above it (and so
// below it) clear, or the frame shows nothing but one wall: the walk turns
// only where the walls it faces stand far enough and never walks up to one.
TEST(MazeCoverage, EveryFrameOfThePathShowsFloorOrCeiling) {
  int fewest = 256;
  for (std::size_t n = 0; n < kCameraPathRecords; ++n) {
    const CameraRecord r = camera_record(n);
    const Camera cam{r.x, r.y, r.heading};
    int open = 0;
    for (int c = 0; c < 256; ++c) open += plan_column(cam, column_angle(cam.heading, c), c).top > 0;
    fewest = std::min(fewest, open);
    EXPECT_GT(open, 0) << "record " << n << " at " << r.x << "," << r.y << " heading " << r.heading
                       << ": every column is wall from the top row to the bottom";
  }
  RecordProperty("fewest_columns_with_floor", fewest);
}

}  // namespace
