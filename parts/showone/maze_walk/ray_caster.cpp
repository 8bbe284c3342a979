#include "parts/showone/maze_walk/ray_caster.h"

#include "frame/vga/ports.h"
#include "parts/showone/maze_walk/tables/column_tables.h"
#include "parts/showone/maze_walk/tables/ray_tables.h"
#include "parts/shared/texel_walk/texel_walk.h"
#include "platform/core/errors.h"

namespace maze_walk {

namespace {

constexpr std::uint16_t kCellMask = 0xFFC0;  // a coordinate down to its grid line
constexpr std::uint16_t kMapIndexMask = 0x0FFF;
constexpr std::uint32_t kNoHit = 0xFFFFFFFF;
// Line and coordinate are 16-bit and wrap, so a walk repeats itself after at
// most 1024 lines; one that has seen no wall by then never will.
constexpr int kMostLines = 1024;

// Bits 16 to 47 of the signed product of a 16-bit map distance (as 16.16)
// and a 16.16 table entry: the 16.16 result, wrapping at 32 bits.
std::uint32_t scaled(std::uint16_t map_distance, std::int32_t table_entry) {
  const std::int64_t distance = std::int64_t{static_cast<std::int16_t>(map_distance)} * 65536;
  return static_cast<std::uint32_t>((distance * table_entry) >> 16);
}

// A hit's distance: the same product, but one too far for 32 bits stays at
// the largest distance instead of wrapping round to a small one, which would
// let a far wall win the unsigned compare against the near one. (A ray a few
// units off an axis crosses the parallel lines so rarely that its walk along
// them can end tens of thousands of units away.)
std::uint32_t hit_distance(std::uint16_t map_distance, std::int32_t inverse_entry) {
  const std::int64_t distance = std::int64_t{static_cast<std::int16_t>(map_distance)} * 65536;
  const std::int64_t product = (distance * inverse_entry) >> 16;
  return product > std::int64_t{kNoHit} ? kNoHit : static_cast<std::uint32_t>(product);
}

template <class Lookup>
LineHit walk(std::uint16_t line, std::int16_t line_step, std::uint32_t along, std::uint32_t along_step,
             Lookup lookup) {
  for (int n = 1; n <= kMostLines; ++n) {
    if (const std::uint16_t wall = lookup(line, static_cast<std::uint16_t>(along >> 16)))
      return {line, along, wall, n};
    line = static_cast<std::uint16_t>(line + line_step);
    along += along_step;
  }
  throw pc::MachineFault("maze walk: a ray meets no wall in the maze");
}

std::uint16_t map_entry(std::span<const std::uint16_t> map, std::uint32_t index) {
  return map[index & kMapIndexMask];
}

}  // namespace

LineHit cast_vertical_lines(std::uint16_t x, std::uint16_t y, std::uint16_t a, const WallMaps& maps) {
  std::uint16_t line = static_cast<std::uint16_t>((x & kCellMask) + 64);
  std::int16_t line_step = 64;
  std::uint32_t y_step = static_cast<std::uint32_t>(y_step_table[a]);
  if (a >= 384 && a <= 1152) {  // toward -x: the line at or left of x first
    line = static_cast<std::uint16_t>(x & kCellMask);
    line_step = -64;
    y_step = 0u - y_step;
  }
  const std::uint32_t y_at_line =
      (std::uint32_t{y} << 16) + scaled(static_cast<std::uint16_t>(line - x), tan_table[a]);
  return walk(line, line_step, y_at_line, y_step, [&](std::uint16_t l, std::uint16_t ray_y) {
    return map_entry(maps.x, std::uint32_t{static_cast<std::uint16_t>(ray_y & kCellMask)} + (l >> 6));
  });
}

LineHit cast_horizontal_lines(std::uint16_t x, std::uint16_t y, std::uint16_t a, const WallMaps& maps) {
  std::uint16_t line = static_cast<std::uint16_t>((y & kCellMask) + 64);
  std::int16_t line_step = 64;
  std::uint32_t x_step = static_cast<std::uint32_t>(x_step_table[a]);
  if (a >= 768) {  // toward -y
    line = static_cast<std::uint16_t>(y & kCellMask);
    line_step = -64;
    x_step = 0u - x_step;
  }
  const std::uint32_t x_at_line =
      (std::uint32_t{x} << 16) + scaled(static_cast<std::uint16_t>(line - y), cot_table[a]);
  return walk(line, line_step, x_at_line, x_step, [&](std::uint16_t l, std::uint16_t ray_x) {
    return map_entry(maps.y, std::uint32_t{l} + (ray_x >> 6));
  });
}

std::uint16_t column_angle(std::uint16_t heading, int c) {
  int a = static_cast<std::int16_t>(heading) - 128 + c;
  while (a < 0) a += 1536;
  while (a >= 1536) a -= 1536;
  return static_cast<std::uint16_t>(a);
}

ColumnPlan plan_column(const Camera& cam, std::uint16_t a, int c, const WallMaps& maps) {
  ColumnPlan p;
  std::uint32_t dx = kNoHit, dy = kNoHit;
  LineHit vertical, horizontal;
  std::uint16_t ux = 0, uy = 0;
  if (a != 384 && a != 1152) {  // rays parallel to the vertical lines skip their walk
    vertical = cast_vertical_lines(cam.x, cam.y, a, maps);
    const auto to_line = static_cast<std::uint16_t>(vertical.line - cam.x);
    ux = static_cast<std::uint16_t>((vertical.along >> 16) & 63);
    if (static_cast<std::int16_t>(to_line) >= 0) ux = static_cast<std::uint16_t>((64 - ux) & 63);
    dx = hit_distance(to_line, inverse_sine_table[a + 384u]);
    p.vertical_lines = vertical.lines_tested;
  }
  if (a != 0 && a != 768) {
    horizontal = cast_horizontal_lines(cam.x, cam.y, a, maps);
    const auto to_line = static_cast<std::uint16_t>(horizontal.line - cam.y);
    uy = static_cast<std::uint16_t>((horizontal.along >> 16) & 63);
    if (static_cast<std::int16_t>(to_line) <= 0) uy = static_cast<std::uint16_t>((64 - uy) & 63);
    dy = hit_distance(to_line, inverse_sine_table[a]);
    p.horizontal_lines = horizontal.lines_tested;
  }
  p.horizontal = dy <= dx;  // equal distances (a grid corner) show the horizontal wall
  p.distance = p.horizontal ? dy : dx;
  p.wall = p.horizontal ? horizontal.wall : vertical.wall;
  p.u = p.horizontal ? uy : ux;
  p.raw = static_cast<std::uint16_t>(p.distance >> 16);

  // Fish-eye correction, rounded half up.
  const std::uint32_t corrected =
      static_cast<std::uint32_t>((std::int64_t{static_cast<std::int32_t>(p.distance)} * column_cosine_table[c]) >> 16);
  p.corrected = static_cast<std::uint16_t>((corrected + 0x8000u) >> 16);

  // A maze whose walls lie beyond the tables' reach is drawn as the farthest
  // wall they know rather than from whatever follows them.
  const std::size_t d = p.corrected < kTextureEntries ? p.corrected : kTextureEntries - 1;
  const int h = d < kHeightEntries ? height_table[d] : 10;
  p.top = kHorizonRow - h / 2;
  if (p.top < 0) p.top = 0;
  int bottom = p.top + h;
  if (bottom > kLastRowBound) bottom = kLastRowBound;
  p.rows = bottom - p.top;

  const std::uint32_t start = texture_start_table[d];
  p.texture_integer = static_cast<std::uint16_t>((p.wall - 1) * kTextureBytes + p.u * 64 + (start >> 16));
  p.texture_fraction = static_cast<std::uint16_t>(start);
  p.texture_step = texture_step_table[d];
  const std::size_t level = p.raw / 32u;
  p.shade = shade_table[level < kShadeEntries ? level : kShadeEntries - 1];
  return p;
}

void render_columns(pc::Machine& m, const Camera& camera, int column_limit, std::uint16_t draw_page,
                    std::uint16_t texture_segment, const WallMaps& maps) {
  namespace port = frame::vga::port;
  const std::uint32_t texture = pc::linear(texture_segment, 0);
  std::uint16_t a = column_angle(camera.heading, 0);
  for (int c = 0; c < column_limit; ++c) {
    const ColumnPlan p = plan_column(camera, a, c, maps);
    port::set_map_mask(m, column_plane_masks[c & 3]);
    auto dest = static_cast<std::uint16_t>(draw_page + p.top * 64 + c / 4);
    // The texture position as one 16.16 number: the carry out of the
    // fraction goes into the integer part, which wraps at 16 bits.
    const std::uint32_t position = std::uint32_t{p.texture_integer} << 16 | p.texture_fraction;
    // Down the column 64 bytes a row (at most rows 0 to 238), each texel
    // shaded.
    std::uint8_t texels[kLastRowBound];
    m.memory().read_segment(texture, [&](auto texture_byte) {
      texel_walk::read_texels(
          texels, p.rows, [](auto at) { return at >> 16; },
          [&](std::uint32_t o) { return static_cast<std::uint8_t>(texture_byte(static_cast<std::uint16_t>(o)) + p.shade); },
          texel_walk::Walk(position, p.texture_step));
    });
    m.write8_run(port::kVideoSegment, dest, texels, static_cast<std::uint32_t>(p.rows), 64);
    a = static_cast<std::uint16_t>(a + 1 == 1536 ? 0 : a + 1);
  }
}

}  // namespace maze_walk
