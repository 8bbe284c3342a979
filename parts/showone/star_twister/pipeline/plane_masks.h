#pragma once
#include <array>
#include <cstdint>

namespace flat_triangle {

// Map masks of a span's end bytes in an unchained mode, indexed by screen
// column: the left end covers planes x AND 3 to 3, the right end planes 0 to
// x AND 3.
inline constexpr std::size_t kPlaneMaskColumns = 324;

inline constexpr std::array<std::uint8_t, kPlaneMaskColumns> left_plane_masks = [] {
  std::array<std::uint8_t, kPlaneMaskColumns> t{};
  for (std::size_t x = 0; x < t.size(); ++x) t[x] = static_cast<std::uint8_t>((0x0F << (x & 3)) & 0x0F);
  return t;
}();

inline constexpr std::array<std::uint8_t, kPlaneMaskColumns> right_plane_masks = [] {
  std::array<std::uint8_t, kPlaneMaskColumns> t{};
  for (std::size_t x = 0; x < t.size(); ++x) t[x] = static_cast<std::uint8_t>(0x0F >> (3 - (x & 3)));
  return t;
}();

}  // namespace flat_triangle
