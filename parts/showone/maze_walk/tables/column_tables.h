#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// The column renderer's stored tables, indexed by the fish-eye-corrected
// distance d (or, for the shade, the raw distance / 32).
namespace maze_walk {

inline constexpr std::size_t kHeightEntries = 2040;
inline constexpr std::size_t kTextureEntries = 4097;
inline constexpr std::size_t kShadeEntries = 216;

// Wall height in screen rows: 1024 at d = 0; 12000 / d rounded to the nearest
// integer with halves rounded down, limited to 10..1024.
extern const std::array<std::uint16_t, kHeightEntries> height_table;
// Texture rows per screen row (16.16): floor(64 65536 / H(d)), with H the
// height table and 10 from 2040 on.
extern const std::array<std::uint32_t, kTextureEntries> texture_step_table;
// The texture row (16.16) at the top screen row of a wall taller than the
// screen: floor((H(d) - 240) step(d) / 2) for d 1..49; 0 at d = 0 and from 50 on.
extern const std::array<std::uint32_t, kTextureEntries> texture_start_table;
// Colour offset of shade level min(i, 15): 16 min(i, 15).
extern const std::array<std::uint8_t, kShadeEntries> shade_table;
// The map mask of the plane that holds screen column c: entry c AND 3.
inline constexpr std::array<std::uint8_t, 4> column_plane_masks = {0x01, 0x02, 0x04, 0x08};

}  // namespace maze_walk
