/*
 * Fills four lookup tables ahead of drawing, so that a column costs array reads instead of
 * divisions. Step and start are both derived from the wall height at the same distance, which
 * keeps the three in agreement; the shades depend on their index alone.
 */
#include "parts/showone/maze_walk/tables/column_tables.h"

namespace maze_walk {
namespace {

constexpr std::uint32_t height_at(std::size_t d) {
  // The division below has no value at d = 0, so the upper limit is given directly.
  if (d == 0) return 1024;
  // 12000 / d to the nearest integer, a half rounded down.
  std::uint32_t h = static_cast<std::uint32_t>((24000 + d - 1) / (2 * d));
  if (h < 10) h = 10;
  if (h > 1024) h = 1024;
  return h;
}

constexpr std::uint32_t step_at(std::size_t d) {
  const std::uint32_t h = d < kHeightEntries ? height_at(d) : 10;
  return (64u << 16) / h;
}

constexpr std::array<std::uint16_t, kHeightEntries> build_heights() {
  std::array<std::uint16_t, kHeightEntries> t{};
  for (std::size_t d = 0; d < t.size(); ++d) t[d] = static_cast<std::uint16_t>(height_at(d));
  return t;
}

constexpr std::array<std::uint32_t, kTextureEntries> build_steps() {
  std::array<std::uint32_t, kTextureEntries> t{};
  for (std::size_t d = 0; d < t.size(); ++d) t[d] = step_at(d);
  return t;
}

constexpr std::array<std::uint32_t, kTextureEntries> build_starts() {
  std::array<std::uint32_t, kTextureEntries> t{};
  // Distance 49 is the last with a wall above 240 rows (245); from 51 on the unsigned difference
  // would wrap. At d = 40 the height is 300 and the step 13981: 60 * 13981 / 2 = 419430, about 6.4
  // texture rows.
  for (std::size_t d = 1; d < 50; ++d)
    t[d] = static_cast<std::uint32_t>((std::uint64_t{height_at(d) - 240} * step_at(d)) / 2);
  return t;
}

constexpr std::array<std::uint8_t, kShadeEntries> build_shades() {
  std::array<std::uint8_t, kShadeEntries> t{};
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<std::uint8_t>(16 * (i < 15 ? i : 15));
  return t;
}

}  // namespace

const std::array<std::uint16_t, kHeightEntries> height_table = build_heights();
const std::array<std::uint32_t, kTextureEntries> texture_step_table = build_steps();
const std::array<std::uint32_t, kTextureEntries> texture_start_table = build_starts();
const std::array<std::uint8_t, kShadeEntries> shade_table = build_shades();

}  // namespace maze_walk
