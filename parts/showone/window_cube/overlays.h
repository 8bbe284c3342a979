#pragma once
#include <array>
#include <cstdint>

#include "parts/showone/window_cube/column_windows.h"
#include "parts/showone/window_cube/cube_model.h"
#include "platform/core/machine.h"

// What the column windows show besides the cube: their bound lines, the dot
// grid inside window A and the wire cube inside the cube.
namespace window_cube {

inline constexpr std::uint8_t kLineColourA = 10;  // also the dots
inline constexpr std::uint8_t kLineColourB = 20;  // also the wire cube
inline constexpr std::uint8_t kLineColourC = 40;
inline constexpr std::uint8_t kEraseColour = 0;
inline constexpr int kLineRows = 200;

// A vertical line over rows 0 to 199 of column x, for 1 <= x <= 255 only.
void draw_window_line(pc::Machine& m, std::uint16_t draw_page, int x, std::uint8_t colour);

// Lines at A's, B's and C's bounds in their colours.
void draw_window_lines(pc::Machine& m, std::uint16_t draw_page, const ColumnWindows& w);

// The lines this page got two frames ago, two columns further left, in colour 0.
void erase_window_lines(pc::Machine& m, std::uint16_t draw_page, const ColumnWindows& w);

// The 5 x 5 x 5 dots at -40, -20, 0, 20, 40, x outermost, z innermost.
inline constexpr std::size_t kDotGridPoints = 125;
using DotGrid = std::array<Point, kDotGridPoints>;
DotGrid make_dot_grid();

// Turns and projects the grid with the frame's terms and plots the dots lying
// strictly inside window A; nothing while A's high bound is below 40.
void draw_dot_grid(pc::Machine& m, std::uint16_t draw_page, const ColumnWindows& w, const RotationTerms& terms,
                   const DotGrid& grid);

// The twelve edges of the wire cube, in the order 0-1, 1-2, 2-3, 3-4, 4-5,
// 5-6, 6-7, 0-7, 0-3, 4-7, 1-6, 2-5; nothing once C's low bound reaches 180.
inline constexpr std::array<std::array<std::uint8_t, 2>, 12> kWireEdges = {{
    {0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {0, 7}, {0, 3}, {4, 7}, {1, 6}, {2, 5},
}};
void draw_wire_cube(pc::Machine& m, std::uint16_t draw_page, const ColumnWindows& w, const RotationTerms& terms,
                    const Corners& wire);

}  // namespace window_cube
