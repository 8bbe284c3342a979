#pragma once
#include <array>
#include <cstdint>

#include "parts/showone/window_cube/face_records.h"
#include "parts/showone/window_cube/tables/stored_tables.h"

// The magnifying lens drawn into the star picture of the sheet: it bounces
// along a stored path of rows and sweeps between columns 5 and 69, each step
// copying the clean picture under it (from the sheet's right half) and drawing
// it back through the lens table.
namespace window_cube {

struct LensState {
  std::uint16_t path_position = 0;
  std::int16_t x = 5;     // left column on the sheet
  std::int16_t step = 1;  // +1 or -1
  std::array<std::uint8_t, kLensEntries> buffer{};
};

// Copies the 50 x 50 texels at (128 + x, row) into the buffer.
void save_lens_area(const Sheet& sheet, LensState& lens, int row);
// Draws 49 rows of 50 texels at (x, row) through the lens table.
void draw_lens(Sheet& sheet, const LensState& lens, int row);

// One step: the next path entry, save, draw, then the sweep.
void step_lens(Sheet& sheet, LensState& lens);

}  // namespace window_cube
