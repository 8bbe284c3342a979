/*
 * Holds the star's outline and fills two lookup tables by formula, one spreading the bar's twist
 * down its rows and one turning a star row into a page offset.
 */
#include "parts/showone/star_twister/tables/fixed_tables.h"

namespace star_twister {
namespace {

constexpr std::array<std::uint8_t, kTwistSteps> build_twist_steps() {
  std::array<std::uint8_t, kTwistSteps> t{};
  // Each of the three loops sets 100 entries, so a full pass of the table advances 300 records,
  // more densely towards its end.
  for (std::size_t i = 103; i <= 499; i += 4) t[i] = 1;
  for (std::size_t i = 502; i <= 799; i += 3) t[i] = 1;
  for (std::size_t i = 801; i <= 999; i += 2) t[i] = 1;
  return t;
}

constexpr std::array<std::int16_t, kStarRowEntries> build_star_rows() {
  std::array<std::int16_t, kStarRowEntries> t{};
  // Values of y below 200 come out negative: 190 gives -800. The extremes, -16000 and 20000, fit
  // 16 bits.
  for (std::size_t y = 0; y < kStarRowEntries; ++y) t[y] = static_cast<std::int16_t>((static_cast<int>(y) - 200) * 80);
  return t;
}

}  // namespace

// The five triangles cover the spikes only; the pentagon between the inner corners is not filled.
const std::array<Vertex, kStarVertices> star_vertices = {{
    {-226, 309, 0}, {0, 1000, 0},    {226, 309, 0},    // spike 0
    {226, 309, 0},  {951, 309, 0},   {366, -118, 0},   // spike 1
    {366, -118, 0}, {588, -809, 0},  {0, -385, 0},     // spike 2
    {0, -385, 0},   {-588, -809, 0}, {-366, -118, 0},  // spike 3
    {-366, -118, 0}, {-951, 309, 0}, {-226, 309, 0},   // spike 4
}};

const std::array<std::uint8_t, kTwistSteps> twist_steps = build_twist_steps();
const std::array<std::int16_t, kStarRowEntries> star_row_table = build_star_rows();

}  // namespace star_twister
