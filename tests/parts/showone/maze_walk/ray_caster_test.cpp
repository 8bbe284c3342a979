#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "frame/vga/copies.h"
#include "frame/vga/modes.h"
#include "parts/showone/maze_walk/ray_caster.h"
#include "parts/showone/maze_walk/tables/ray_tables.h"
#include "platform/pc/pc.h"
#include "tests/frame/temp_folder.h"
#include "tests/parts/showone/maze_walk/maze_fixture.h"

namespace {

using maze_test::LineMaze;
using namespace maze_walk;

// The ray of screen column 128 looks straight along the heading.
ColumnPlan centre_ray(const LineMaze& maze, std::uint16_t x, std::uint16_t y, std::uint16_t heading) {
  return plan_column({x, y, heading}, heading, 128, maze.maps());
}

TEST(RayCaster, RaysAlongAnAxisWalkOnlyTheLinesTheyCross) {
  const LineMaze maze = LineMaze::cells();
  for (std::uint16_t a : {384, 1152}) {
    const ColumnPlan p = centre_ray(maze, 96, 96, a);
    EXPECT_EQ(p.vertical_lines, 0) << a;
    EXPECT_TRUE(p.horizontal) << a;
    EXPECT_EQ(p.raw, 32) << a;
  }
  for (std::uint16_t a : {0, 768}) {
    const ColumnPlan p = centre_ray(maze, 96, 96, a);
    EXPECT_EQ(p.horizontal_lines, 0) << a;
    EXPECT_FALSE(p.horizontal) << a;
    EXPECT_EQ(p.raw, 32) << a;
  }
}

TEST(RayCaster, ARayThroughAGridCornerShowsTheHorizontalWall) {
  const LineMaze maze = LineMaze::cells();
  for (std::uint16_t a : {192, 576, 960, 1344}) {  // the four diagonals from a cell's centre
    const ColumnPlan p = centre_ray(maze, 96, 96, a);
    EXPECT_TRUE(p.horizontal) << a;
    EXPECT_EQ(p.distance, static_cast<std::uint32_t>(32 * inverse_sine_table[192])) << a;
  }
}

TEST(RayCaster, ACameraOnAGridLineTestsItsOwnLineOnlyLookingBack) {
  const LineMaze maze = LineMaze::cells();
  struct Case {
    bool vertical;
    std::uint16_t a, expected_line;
  };
  const Case cases[] = {{true, 768, 128}, {true, 0, 192}, {false, 1152, 128}, {false, 384, 192}};
  for (const Case& c : cases) {
    const LineHit hit = c.vertical ? cast_vertical_lines(128, 96 + 32 * 0, c.a, maze.maps())
                                   : cast_horizontal_lines(96, 128, c.a, maze.maps());
    EXPECT_EQ(hit.line, c.expected_line) << c.a;
    EXPECT_EQ(hit.lines_tested, 1) << c.a;
  }
  EXPECT_EQ(centre_ray(maze, 128, 96, 768).distance, 0u);
}

TEST(RayCaster, StripsByDistance) {
  const LineMaze cells = LineMaze::cells();
  const LineMaze hall({2, 62}, {1, 62});
  const LineMaze corner({1}, {1});
  struct Case {
    const LineMaze* maze;
    std::uint16_t x, heading;
    std::uint16_t d;
    int top, rows;
    std::uint16_t first_row;  // texture row of the first drawn screen row
    std::uint16_t fraction;
    std::uint32_t step;
    std::uint8_t shade;
  };
  const Case cases[] = {
      {&cells, 128, 768, 0, 0, 239, 0, 0, 4096, 0},         // on the wall: texel rows 0 to 14
      {&cells, 123, 0, 5, 0, 239, 24, 0x8000, 4096, 0},     // d 1..11: centred, from row 24.5
      {&cells, 78, 0, 50, 0, 239, 0, 0, 17476, 16},         // height 240 fills rows 0 to 238
      {&cells, 64, 0, 64, 27, 187, 0, 0, 22429, 32},
      {&hall, 160, 0, 3808, 115, 10, 0, 0, 419430, 240},    // far: rows 115 to 124
      {&corner, 100, 192, 5657, 115, 10, 0, 0, 419430, 240},  // past the texture tables: as their last entry
  };
  for (const Case& c : cases) {
    const ColumnPlan p = centre_ray(*c.maze, c.x, 96, c.heading);
    EXPECT_EQ(p.corrected, c.d) << c.x;
    EXPECT_EQ(p.top, c.top) << c.x;
    EXPECT_EQ(p.rows, c.rows) << c.x;
    EXPECT_EQ(p.texture_integer, p.u * 64 + c.first_row) << c.x;
    EXPECT_EQ(p.texture_fraction, c.fraction) << c.x;
    EXPECT_EQ(p.texture_step, c.step) << c.x;
    EXPECT_EQ(p.shade, c.shade) << c.x;
  }
  // The last row read of a wall right on the camera is texel row 14.
  EXPECT_EQ((238u * 4096u) >> 16, 14u);
}

TEST(RayCaster, AFarHitAlongTheParallelLinesNeverWrapsRoundToNear) {
  // Two units off +y the ray crosses vertical line 1 some 66,000 units away,
  // a distance that 16.16 in 32 bits would wrap to 468 and wrongly prefer to
  // the wall 3,872 units ahead.
  const LineMaze maze({1}, {62});
  const ColumnPlan p = centre_ray(maze, 604, 96, 386);
  EXPECT_TRUE(p.horizontal);
  EXPECT_EQ(p.raw, 3872);
}

TEST(RayCaster, ShadeFollowsTheRawDistanceThirtyTwoUnitsALevel) {
  const LineMaze maze({2}, {1, 62});
  struct Case {
    std::uint16_t distance;
    std::uint8_t shade;
  };
  for (const Case& c : {Case{31, 0}, Case{32, 16}, Case{479, 224}, Case{480, 240}, Case{1500, 240}}) {
    const ColumnPlan p = centre_ray(maze, static_cast<std::uint16_t>(128 + c.distance), 96, 768);
    EXPECT_EQ(p.raw, c.distance);
    EXPECT_EQ(p.shade, c.shade) << c.distance;
  }
}

TEST(RayCaster, TexturesRunRightToLeftOnEveryFaceFromEitherSide) {
  const LineMaze maze({3, 9}, {3, 9});
  // Facing each of the four walls of the open square from inside it, and
  // each of its faces from outside.
  struct Case {
    std::uint16_t x, y, heading;
  };
  const Case cases[] = {{380, 380, 0},  {380, 380, 384}, {380, 380, 768}, {380, 380, 1152},
                        {100, 380, 0},  {380, 100, 384}, {700, 380, 768}, {380, 700, 1152}};
  for (const Case& c : cases) {
    int decreasing = 0;
    for (int col = 60; col < 196; ++col) {
      const ColumnPlan a = plan_column({c.x, c.y, c.heading}, column_angle(c.heading, col), col, maze.maps());
      const ColumnPlan b = plan_column({c.x, c.y, c.heading}, column_angle(c.heading, col + 1), col + 1, maze.maps());
      if (a.horizontal != b.horizontal) continue;  // a corner between the two columns
      const int change = (b.u - a.u + 64) % 64;
      ASSERT_TRUE(change == 0 || change >= 62) << c.x << "," << c.y << " heading " << c.heading << " column " << col;
      decreasing += change != 0;
    }
    EXPECT_GT(decreasing, 10) << c.heading;
  }
}

TEST(RayCaster, EachColumnFillsOnlyItsPlaneAndByteAndNeverRow239) {
  frame_test::TempFolder folder;
  pc::Pc pc(folder.path());
  pc.dos.start_program();
  frame::vga::set_tweaked_mode(pc.machine, *frame::vga::copies::window_cube.set_tweaked_mode);
  const std::uint16_t textures = pc.dos.reserve_image(0x0501);
  std::memset(pc.machine.ram(textures, 0), 9, 5 * 4096);

  const LineMaze maze({2, 12}, {2, 12}, 3);
  const Camera camera{300, 420, 100};
  render_columns(pc.machine, camera, 256, 0x3C00, textures, maze.maps());
  for (int c = 0; c < 256; ++c) {
    const ColumnPlan p = plan_column(camera, column_angle(camera.heading, c), c, maze.maps());
    for (int row = 0; row < 240; ++row) {
      const auto offset = static_cast<std::uint16_t>(0x3C00 + row * 64 + c / 4);
      const std::uint8_t pixel = pc.vga.plane_byte(c & 3, offset);
      const bool wall = row >= p.top && row < p.top + p.rows;
      ASSERT_EQ(pixel, wall ? 9 + p.shade : 0) << "column " << c << " row " << row;
    }
  }
  for (int c = 0; c < 256; ++c) ASSERT_EQ(pc.vga.plane_byte(c & 3, static_cast<std::uint16_t>(0x3C00 + 239 * 64 + c / 4)), 0);
  // The other page stays as it was.
  for (std::uint16_t off = 0; off < 0x3C00; off += 7) ASSERT_EQ(pc.vga.plane_byte(off & 3, off), 0);
}

TEST(RayCaster, StripsReadTheTextureAtTheAddressesTheCpuForms) {
  // Texture segments that run past FFFFFh: the texels beyond it come from
  // the bottom of memory, as the real-mode address wraps. Wall 5's texture
  // block is offsets 4000h to 4FFFh: from FF00h all of it lies at linear
  // 3000h up (memory DOS keeps for itself, free to fill here), from FBC0h it
  // straddles the wrap (the vector table's bytes below, left as they are).
  for (const std::uint16_t segment : {0xFF00, 0xFBC0}) {
    frame_test::TempFolder folder;
    pc::Pc pc(folder.path());
    pc.dos.start_program();
    frame::vga::set_tweaked_mode(pc.machine, *frame::vga::copies::window_cube.set_tweaked_mode);
    for (std::uint32_t o = 0x4000; o < 0x5000; ++o) {
      const std::uint32_t linear = (pc::linear(segment, 0) + o) & 0xFFFFF;
      if (linear >= 0x500) *pc.machine.ram(segment, static_cast<std::uint16_t>(o)) = static_cast<std::uint8_t>(o * 7 + o / 256);
    }
    const LineMaze maze({2, 12}, {2, 12}, 5);
    const Camera camera{300, 420, 100};
    render_columns(pc.machine, camera, 256, 0x3C00, segment, maze.maps());
    for (int c = 0; c < 256; ++c) {
      const ColumnPlan p = plan_column(camera, column_angle(camera.heading, c), c, maze.maps());
      std::uint32_t position = std::uint32_t{p.texture_integer} << 16 | p.texture_fraction;
      for (int row = p.top; row < p.top + p.rows; ++row, position += p.texture_step) {
        const std::uint8_t texel = *pc.machine.ram(segment, static_cast<std::uint16_t>(position >> 16));
        const auto offset = static_cast<std::uint16_t>(0x3C00 + row * 64 + c / 4);
        ASSERT_EQ(pc.vga.plane_byte(c & 3, offset), static_cast<std::uint8_t>(texel + p.shade))
            << std::hex << segment << std::dec << " column " << c << " row " << row;
      }
    }
  }
}

TEST(RayCaster, AMazeWithoutWallsIsAFaultNotAHang) {
  const LineMaze open({}, {});
  EXPECT_THROW(cast_vertical_lines(100, 100, 10, open.maps()), pc::MachineFault);
  EXPECT_THROW(cast_horizontal_lines(100, 100, 10, open.maps()), pc::MachineFault);
}

}  // namespace
