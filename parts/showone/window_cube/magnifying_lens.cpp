/*
 * Moves a lens over the left half of the sheet, one position per step_lens call. The texels
 * beneath come from the untouched copy 128 columns to the right, so earlier lens drawings never
 * feed back into the buffer. The save must precede the draw, which reads nothing but that buffer.
 */
#include "parts/showone/window_cube/magnifying_lens.h"

#include <algorithm>

namespace window_cube {

namespace {
constexpr int kDrawnRows = 49;
constexpr int kCleanCopy = 128;  // the sheet's right half
constexpr std::int16_t kTurnAbove = 68, kTurnAtOrBelow = 5;
}  // namespace

void save_lens_area(const Sheet& sheet, LensState& lens, int row) {
  for (int r = 0; r < kLensSize; ++r)
    std::copy_n(sheet.begin() + (row + r) * kSheetWidth + kCleanCopy + lens.x, kLensSize,
                lens.buffer.begin() + r * kLensSize);
}

void draw_lens(Sheet& sheet, const LensState& lens, int row) {
  for (int r = 0; r < kDrawnRows; ++r)
    for (int c = 0; c < kLensSize; ++c)
      sheet[static_cast<std::size_t>((row + r) * kSheetWidth + lens.x + c)] =
          lens.buffer[lens_table[static_cast<std::size_t>(r * kLensSize + c)].source];
}

void step_lens(Sheet& sheet, LensState& lens) {
  lens.path_position = static_cast<std::uint16_t>(lens.path_position + 1);
  if (lens.path_position == kLensPathEntries) lens.path_position = 0;
  // Path entries are row offsets, so 18,688 / 256 gives row 73, the first row used, since the
  // position advances before the read.
  const int row = lens_path[lens.path_position] / kSheetWidth;
  save_lens_area(sheet, lens, row);
  draw_lens(sheet, lens, row);
  lens.x = static_cast<std::int16_t>(lens.x + lens.step);
  // Tested after the move: x reaching 69 turns the step to -1, x reaching 5 turns it back to +1,
  // so both end columns are drawn once per sweep.
  if (lens.x > kTurnAbove || lens.x <= kTurnAtOrBelow) lens.step = static_cast<std::int16_t>(-lens.step);
}

}  // namespace window_cube
