#pragma once
#include <array>
#include <cstdint>

// The window cube's stored tables.
namespace window_cube {

// One lens pixel: where in the lens buffer its texel comes from, and whether
// it lies inside the lens disk (not read by the lens).
struct LensEntry {
  std::uint16_t source;  // r' * 50 + c'
  std::uint16_t inside;  // 1 inside the disk of radius 20, else 0
};

inline constexpr int kLensSize = 50;
inline constexpr std::size_t kLensEntries = kLensSize * kLensSize;
extern const std::array<LensEntry, kLensEntries> lens_table;

// The lens's top row along its bounce, 88 entries (the table stores 256 x row).
inline constexpr std::size_t kLensPathEntries = 88;
inline constexpr std::array<std::uint8_t, 45> kLensPathRows = {
    76, 73, 70, 68, 65, 62, 59, 57, 54, 51, 49, 46, 44, 41, 39, 37, 34, 32, 30, 28, 26, 24, 22,
    20, 18, 16, 15, 13, 12, 10, 9,  7,  6,  5,  4,  3,  3,  2,  1,  1,  0,  0,  0,  0,  0};
inline constexpr std::array<std::uint16_t, kLensPathEntries> lens_path = [] {
  std::array<std::uint16_t, kLensPathEntries> t{};
  for (std::size_t i = 0; i < kLensPathEntries; ++i) {
    const std::size_t rising = i <= 44 ? i : kLensPathEntries - i;  // 45 to 87 repeat 43 down to 1
    t[i] = static_cast<std::uint16_t>(256 * kLensPathRows[rising]);
  }
  return t;
}();

// The scroller's wave: w(c) = 7 + 5 sin(2 pi c / 64), rounded, per column.
inline constexpr std::array<std::uint8_t, 64> kScrollWaveRows = {
    7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 11, 11, 12, 12, 12, 12, 12, 12, 12, 12, 12, 11, 11, 11, 11, 10, 10, 9, 9, 8, 8, 7,
    7, 7, 6, 6, 5, 5, 4,  4,  3,  3,  3,  3,  2,  2,  2,  2,  2,  2,  2,  2,  2,  3,  3,  3,  3,  4,  4,  5, 5, 6, 6, 7};

// The sheet offset 256 * (r + w(c)) of each scroll-buffer pixel k = 64 r + c.
inline constexpr std::size_t kScrollBufferBytes = 960;
inline constexpr std::array<std::uint16_t, kScrollBufferBytes> scroll_wave = [] {
  std::array<std::uint16_t, kScrollBufferBytes> t{};
  for (std::size_t k = 0; k < kScrollBufferBytes; ++k)
    t[k] = static_cast<std::uint16_t>(256 * (k / 64 + kScrollWaveRows[k % 64]));
  return t;
}();

}  // namespace window_cube
