#pragma once
#include <cstdint>

#include "parts/shared/rotation_1024/rotation.h"
#include "platform/core/machine.h"

// A line between two screen points in an unchained 256-pixel mode (64 bytes
// a row) in one colour: vertical and horizontal lines directly, others by
// Bresenham, with the pixels of an x-major line that share a byte of a row
// written as one store under the union of their planes. Not clipped.
namespace window_cube {

void draw_planar_line(pc::Machine& m, std::uint16_t draw_page, rotation_1024::ScreenPoint a,
                      rotation_1024::ScreenPoint b, std::uint8_t colour);

}  // namespace window_cube
