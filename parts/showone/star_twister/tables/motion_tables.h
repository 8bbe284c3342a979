#pragma once
#include <array>
#include <cstdint>

// The star twister's stored motion tables (generated once by
// generate_tables.py, kept fixed in motion_tables_data.cpp).
namespace star_twister {

inline constexpr std::size_t kStarDepthEntries = 100;
inline constexpr std::size_t kStarSwayEntries = 301;
inline constexpr std::size_t kTwisterRecords = 431;
inline constexpr std::size_t kTwisterSwayEntries = 432;
inline constexpr std::size_t kBallPathRecords = 400;
inline constexpr std::size_t kBallHeightEntries = 400;

// Depth offset and sideways offset of the star, one entry a frame.
extern const std::array<std::int16_t, kStarDepthEntries> star_depth_table;
extern const std::array<std::int16_t, kStarSwayEntries> star_sway_table;

// One cross-section of the twisted bar: face 1 from x0 to x1 (exclusive) in
// colour c0, face 2 from x2 in colour c1 up to the right end x3 (drawn to x3 + 12).
struct TwisterRowRecord {
  std::int16_t x0;
  std::int16_t x1;
  std::uint8_t c0;
  std::int16_t x2;
  std::int16_t x3;
  std::uint8_t c1;
};
extern const std::array<TwisterRowRecord, kTwisterRecords> twister_row_records;

// Sideways shift of a bar row in pixels.
extern const std::array<std::int16_t, kTwisterSwayEntries> twister_sway;

// A ball's four plane blocks at one horizontal position: the block's byte
// offset within a row and the sequencer word (index 02h, plane bit) selecting
// its plane.
struct BallPlaneBlock {
  std::uint16_t byte_offset;
  std::uint16_t map_mask_word;
};
using BallPathRecord = std::array<BallPlaneBlock, 4>;
extern const std::array<BallPathRecord, kBallPathRecords> ball_path_records;

// Byte offset (row x 80) of a ball's top row in the page.
extern const std::array<std::uint16_t, kBallHeightEntries> ball_heights;

}  // namespace star_twister
