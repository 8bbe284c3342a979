#pragma once
#include "parts/shared/rotation_1024/cos_tables.h"
#include "parts/shared/rotation_1024/rotation.h"

// Each part's copy of the 1024-step pipeline, as data.
namespace rotation_1024::copies {

// Window cube: quarter wave of 65536 x cos; divisor Z + 256.0 + 20.0.
inline const CosineCopy window_cube_cosine{window_cube_cos_table, CosineFold::quarter_wave};
inline constexpr RotationCopy window_cube_rotation{};
inline constexpr ProjectionCopy window_cube_projection{
    .depth_offset = to_fixed(256 + 20), .centre_column = 128, .centre_row = 120};

// Three lights: the same folding on its own 65535 x cos quarter wave. Its
// projection divisor is Z + 256 + view_distance and its centre row a variable:
// the part builds its ProjectionCopy per frame with three_lights_projection().
inline const CosineCopy three_lights_cosine{quarter_cos_table, CosineFold::quarter_wave};
inline constexpr RotationCopy three_lights_rotation{};
constexpr ProjectionCopy three_lights_projection(std::int16_t view_distance, std::int16_t centre_row) {
  return {.depth_offset = to_fixed(256 + view_distance), .centre_column = 128, .centre_row = centre_row};
}

// Letter quads: a whole turn read directly, sine and cosine exchanged in the
// rotation, divisor Z + 512.0, a moving centre column and centre row 100.
inline const CosineCopy letter_quads_cosine{letter_quads_cos_table, CosineFold::whole_turn};
inline constexpr RotationCopy letter_quads_rotation{.exchanges_sine_cosine = true};
constexpr ProjectionCopy letter_quads_projection(std::int16_t centre_x) {
  return {.depth_offset = to_fixed(512), .centre_column = centre_x, .centre_row = 100};
}

}  // namespace rotation_1024::copies
