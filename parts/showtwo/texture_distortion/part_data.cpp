/*
 * Builds the ripple part's palette and caption bitmap at start-up and stores the order in which
 * its texture blocks vanish.
 */
#include "parts/showtwo/texture_distortion/part_data.h"

#include "parts/showtwo/texture_distortion/texture_distortion.h"
#include "texmap/texmap.h"

namespace texture_distortion {

const frame::vga::DacPalette target_palette = texmap::make_target_palette();
const std::array<std::uint8_t, kCaptionWidth * kCaptionHeight> caption_strip = texmap::make_caption_strip();

// Each number 0 to 63 must occur exactly once, or a block would survive the dissolve.
const std::array<std::uint8_t, 64> block_order = {
    37, 3,  2,  18, 52, 44, 6,  7,  30, 8,  48, 11, 35, 13, 14, 62, 16, 4,  1,  45, 20, 21,
    22, 57, 24, 25, 23, 27, 28, 15, 9,  31, 32, 33, 34, 54, 36, 17, 38, 39, 60, 41, 55, 53,
    40, 19, 46, 47, 29, 49, 50, 51, 0,  43, 12, 42, 56, 26, 58, 59, 61, 10, 5,  63,
};

}  // namespace texture_distortion
