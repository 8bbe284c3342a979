/*
 * Draws a line by picking one of four routines from its slope, each writing through the map mask
 * and a 64-byte row address. draw_planar_line first orders the end points left to right, because
 * the two sloped loops only ever step x upward; row_step carries the vertical direction instead.
 * Coordinates go into the addresses unchecked, so callers must pass points on the page.
 */
#include "parts/showone/window_cube/planar_line.h"

#include <cstdlib>
#include <utility>

#include "frame/vga/copies.h"
#include "frame/vga/ports.h"

namespace window_cube {

namespace {

namespace port = frame::vga::port;
constexpr int kRowBytes = 64;

std::uint16_t byte_at(std::uint16_t page, int x, int y) {
  return static_cast<std::uint16_t>(page + kRowBytes * y + (x >> 2));
}

void store(pc::Machine& m, std::uint16_t offset, std::uint8_t planes, std::uint8_t colour) {
  port::set_map_mask(m, planes);
  m.write8(port::kVideoSegment, offset, colour);
}

void vertical(pc::Machine& m, std::uint16_t page, int x, int y0, int y1, std::uint8_t colour) {
  // The fill takes a start row and a positive count, so the upper end has to come first; equal
  // rows give a single pixel.
  if (y1 < y0) std::swap(y0, y1);
  port::set_map_mask(m, static_cast<std::uint8_t>(1u << (x & 3)));
  m.fill8(port::kVideoSegment, byte_at(page, x, y0), colour, static_cast<std::uint32_t>(y1 - y0 + 1), kRowBytes);
}

void horizontal(pc::Machine& m, std::uint16_t page, int x0, int x1, int y, std::uint8_t colour) {
  frame::vga::fill_unchained_span(m, frame::vga::copies::window_cube_line, port::kVideoSegment, byte_at(page, 0, y), x0,
                                  x1, colour);
}

void x_major(pc::Machine& m, std::uint16_t page, int x0, int y0, int dx, int dy, int row_step, std::uint8_t colour) {
  int error = 2 * dy - dx;
  int x = x0, y = y0;
  std::uint16_t pending = byte_at(page, x, y);
  std::uint8_t planes = 0;
  for (int i = 0; i <= dx; ++i) {
    const std::uint16_t at = byte_at(page, x, y);
    // Pixels gather in planes until the address changes. From (2, 0) with dx = 4, dy = 1 and
    // row_step 1, columns 2 and 3 go to byte 0 under mask 12, then columns 4 to 6 on row 1 go to
    // byte 65 under mask 7: two stores for five pixels.
    if (at != pending) {
      store(m, pending, planes, colour);
      pending = at;
      planes = 0;
    }
    planes = static_cast<std::uint8_t>(planes | (1u << (x & 3)));
    ++x;
    if (error < 0) {
      error += 2 * dy;
    } else {
      y += row_step;
      error += 2 * dy - 2 * dx;
    }
  }
  // The loop stores a group only when the next one begins, so the last group is still waiting
  // here.
  store(m, pending, planes, colour);
}

void y_major(pc::Machine& m, std::uint16_t page, int x0, int y0, int dx, int dy, int row_step, std::uint8_t colour) {
  // Here y moves on each pass and x only when the error is not negative: dx = 1, dy = 3 puts two
  // pixels in column x0 and two in x0 + 1.
  int error = 2 * dx - dy;
  int x = x0, y = y0;
  for (int i = 0; i <= dy; ++i) {
    store(m, byte_at(page, x, y), static_cast<std::uint8_t>(1u << (x & 3)), colour);
    y += row_step;
    if (error < 0) {
      error += 2 * dx;
    } else {
      ++x;
      error += 2 * dx - 2 * dy;
    }
  }
}

}  // namespace

void draw_planar_line(pc::Machine& m, std::uint16_t page, rotation_1024::ScreenPoint a, rotation_1024::ScreenPoint b,
                      std::uint8_t colour) {
  int x0 = a.column, y0 = a.row, x1 = b.column, y1 = b.row;
  if (x0 == x1) return vertical(m, page, x0, y0, y1, colour);
  if (x1 < x0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  if (y0 == y1) return horizontal(m, page, x0, x1, y0, colour);
  const int dx = x1 - x0, dy = std::abs(y1 - y0);
  const int row_step = y1 > y0 ? 1 : -1;
  // Exact diagonals (dy == dx) go to x_major, whose error then never drops below zero, so the row
  // changes at each pixel.
  if (dy > dx) return y_major(m, page, x0, y0, dx, dy, row_step, colour);
  x_major(m, page, x0, y0, dx, dy, row_step, colour);
}

}  // namespace window_cube
