#pragma once
#include <cstdint>
#include <span>

#include "parts/showone/maze_walk/tables/maze_data.h"
#include "platform/core/machine.h"

// The maze walk's ray caster: one ray per screen column walks the maze's
// vertical and horizontal grid lines until it meets a wall; the nearer hit
// becomes a vertically scaled, distance-shaded strip of one texture column.
namespace maze_walk {

inline constexpr int kHorizonRow = 120;
inline constexpr int kLastRowBound = 239;  // row 239 is never drawn
inline constexpr std::uint16_t kTextureBytes = 64 * 64;

// The two wall maps a ray walks (the program's maze unless a test gives others).
struct WallMaps {
  std::span<const std::uint16_t> x = wall_map_x;
  std::span<const std::uint16_t> y = wall_map_y;
};

struct Camera {
  std::uint16_t x = 0, y = 0, heading = 0;
};

// Where a walk met a wall: the grid line (16-bit map units), the ray's other
// coordinate there (16.16, wrapping at 32 bits), the wall value 1..5, and how
// many lines the walk tested.
struct LineHit {
  std::uint16_t line = 0;
  std::uint32_t along = 0;
  std::uint16_t wall = 0;
  int lines_tested = 0;
};

// Walks the vertical grid lines (x = 64 L) from the camera along ray angle a
// (not 384 or 1152). Throws MachineFault when the maps let the ray run on for
// ever (no wall on any line it can reach).
LineHit cast_vertical_lines(std::uint16_t x, std::uint16_t y, std::uint16_t a, const WallMaps& maps = {});
// The same over the horizontal grid lines (y = 64 L); a not 0 or 768.
LineHit cast_horizontal_lines(std::uint16_t x, std::uint16_t y, std::uint16_t a, const WallMaps& maps = {});

// What one screen column draws.
struct ColumnPlan {
  std::uint32_t distance = 0;  // the kept hit's distance, 16.16
  std::uint16_t raw = 0;       // its integer part: selects the shade
  std::uint16_t corrected = 0; // the fish-eye-corrected distance d
  bool horizontal = false;     // the kept hit lies on a horizontal line
  std::uint16_t wall = 0;      // 1..5
  std::uint16_t u = 0;         // texture column 0..63
  int top = 0;                 // first screen row drawn
  int rows = 0;                // rows drawn from `top` down
  std::uint16_t texture_integer = 0;   // byte offset in the texture block of the first texel
  std::uint16_t texture_fraction = 0;
  std::uint32_t texture_step = 0;      // 16.16 texture rows per screen row
  std::uint8_t shade = 0;              // colour offset added to every texel
  int vertical_lines = 0;              // lines each walk tested (0 when skipped)
  int horizontal_lines = 0;
};

// Casts the ray of screen column c (0..255) at angle a and plans its strip.
ColumnPlan plan_column(const Camera& camera, std::uint16_t a, int c, const WallMaps& maps = {});

// The ray angle of screen column c for a heading: heading - 128 + c, wrapped into 0..1535.
std::uint16_t column_angle(std::uint16_t heading, int c);

// Draws screen columns 0 to column_limit - 1 of the camera's view into the
// page at `draw_page` of mode_256x240 (segment A000h): only the wall rows; the
// caller clears the page first. Leaves the map mask at the last column's plane.
void render_columns(pc::Machine& m, const Camera& camera, int column_limit, std::uint16_t draw_page,
                    std::uint16_t texture_segment, const WallMaps& maps = {});

}  // namespace maze_walk
