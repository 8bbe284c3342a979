/*
 * Draws the extras around the textured cube straight into the planar draw page: window bound
 * lines, dots and a wire cube. Dots and wire cube go through transform_points with the rotation
 * terms passed in, so they turn with the cube. Lines are drawn and erased by one shared helper
 * that differs only in colour and column shift.
 */
#include "parts/showone/window_cube/overlays.h"

#include "frame/vga/ports.h"
#include "parts/showone/window_cube/planar_line.h"

namespace window_cube {

namespace {

namespace port = frame::vga::port;

constexpr std::int16_t kDotGridFrom = 40;    // A's high bound below this: no dot could lie inside A
constexpr std::int16_t kWireCubeUntil = 180; // C's low bound from here: the wire cube is past the cube

// With erase set, the shift moves each column back to where the bounds stood two steps earlier.
// This holds only while the windows advance by kWindowStep a frame.
void lines(pc::Machine& m, std::uint16_t page, const ColumnWindows& w, int shift, bool erase) {
  const std::pair<const ColumnWindow*, std::uint8_t> windows[] = {
      {&w.a, kLineColourA}, {&w.b, kLineColourB}, {&w.c, kLineColourC}};
  for (const auto& [window, colour] : windows) {
    const std::uint8_t c = erase ? kEraseColour : colour;
    draw_window_line(m, page, window->low - shift, c);
    draw_window_line(m, page, window->high - shift, c);
  }
}

}  // namespace

void draw_window_line(pc::Machine& m, std::uint16_t page, int x, std::uint8_t colour) {
  if (x < 1 || x > 255) return;
  // Four neighbouring pixels share one byte address, one per plane: x = 10 is byte 2 under mask 4
  // (plane 2). The fill then steps 64 bytes to stay in that column.
  port::set_map_mask(m, static_cast<std::uint8_t>(1u << (x & 3)));
  m.fill8(port::kVideoSegment, static_cast<std::uint16_t>(page + (x >> 2)), colour, kLineRows, 64);
}

void draw_window_lines(pc::Machine& m, std::uint16_t page, const ColumnWindows& w) { lines(m, page, w, 0, false); }

void erase_window_lines(pc::Machine& m, std::uint16_t page, const ColumnWindows& w) {
  lines(m, page, w, 2 * kWindowStep, true);
}

DotGrid make_dot_grid() {
  DotGrid g{};
  std::size_t i = 0;
  // The nesting order fixes each dot's index: x = -40, y = -40, z = -20 is dot 1, and x = -20 with
  // y = z = -40 is dot 25.
  for (int x = -40; x <= 40; x += 20)
    for (int y = -40; y <= 40; y += 20)
      for (int z = -40; z <= 40; z += 20)
        g[i++] = {rotation_1024::to_fixed(x), rotation_1024::to_fixed(y), rotation_1024::to_fixed(z)};
  return g;
}

void draw_dot_grid(pc::Machine& m, std::uint16_t page, const ColumnWindows& w, const RotationTerms& terms,
                   const DotGrid& grid) {
  if (w.a.high < kDotGridFrom) return;
  std::array<ScreenPoint, kDotGridPoints> screen{};
  transform_points(terms, grid.data(), screen.data(), grid.size());
  for (const ScreenPoint& p : screen) {
    // Only columns are tested. Rows go into the address unchecked, so the projected grid has to
    // fit the page's height.
    if (p.column <= w.a.low || p.column >= w.a.high) continue;
    port::set_map_mask(m, static_cast<std::uint8_t>(1u << (p.column & 3)));
    m.write8(port::kVideoSegment, static_cast<std::uint16_t>(page + 64 * p.row + (p.column >> 2)), kLineColourA);
  }
}

void draw_wire_cube(pc::Machine& m, std::uint16_t page, const ColumnWindows& w, const RotationTerms& terms,
                    const Corners& wire) {
  if (w.c.low >= kWireCubeUntil) return;
  ScreenCorners screen{};
  transform_points(terms, wire.data(), screen.data(), wire.size());
  for (const auto& e : kWireEdges) draw_planar_line(m, page, screen[e[0]], screen[e[1]], kLineColourB);
}

}  // namespace window_cube
