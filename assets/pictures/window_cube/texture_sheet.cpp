/*
 * Composes the sheet on the first request and hands out that same constant object from then on.
 * The star picture fills the upper rows twice, side by side; the band below is written row by row,
 * each row split into blocks of 64 columns.
 */
#include "assets/pictures/window_cube/texture_sheet.h"

#include "assets/pictures/window_cube/portrait.h"
#include "assets/pictures/window_cube/sheet_colours.h"
#include "assets/pictures/window_cube/star_picture.h"

namespace window_cube_art {

namespace {

TextureSheet make_sheet() {
  TextureSheet s{};
  auto at = [&](int u, int v) -> std::uint8_t& { return s[static_cast<std::size_t>(v * kSheetWidth + u)]; };
  const StarPicture stars = make_star_picture();
  for (int v = 0; v < kStarPictureSize; ++v)
    for (int u = 0; u < kStarPictureSize; ++u) {
      const std::uint8_t c = stars[static_cast<std::size_t>(v * kStarPictureSize + u)];
      at(u, v) = c;
      at(u + 128, v) = c;
    }
  const Portrait portrait = make_portrait();
  for (int v = 128; v < kSheetHeight; ++v) {
    for (int u = 0; u < 64; ++u) at(u, v) = colour::kField;
    // Subtracting the block's corner starts the squares at its top left: u = 80, v = 128 gives 1 +
    // 0, odd, so kCheckerB.
    for (int u = 64; u < 128; ++u)
      at(u, v) = ((u - 64) / 16 + (v - 128) / 16) % 2 == 0 ? colour::kCheckerA : colour::kCheckerB;
    for (int u = 128; u < 192; ++u) at(u, v) = portrait[static_cast<std::size_t>((v - 128) * kPortraitSize + u - 128)];
    at(192, v) = colour::kStarGlow;
    for (int u = 193; u < 256; ++u) at(u, v) = colour::kField;
  }
  return s;
}

}  // namespace

const TextureSheet& texture_sheet() {
  static const TextureSheet s = make_sheet();
  return s;
}

}  // namespace window_cube_art
