#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// The maze and the walk through it.
namespace maze_walk {

// Each wall map: 64 x 64 faces on grid lines, then 128 spare words never read.
// 0 is open; 1 to 5 a wall showing texture 0 to 4.
inline constexpr std::size_t kWallMapWords = 64 * 64 + 128;
extern const std::array<std::uint16_t, kWallMapWords> wall_map_x;  // vertical line L of cell row r at 64 r + L
extern const std::array<std::uint16_t, kWallMapWords> wall_map_y;  // horizontal line L of cell column k at 64 L + k

// One display frame per record: camera x, y (map units, 64 a cell) and heading (angle_1536).
inline constexpr std::size_t kCameraPathRecords = 1304;
extern const std::array<std::uint16_t, kCameraPathRecords * 3> camera_path_words;

struct CameraRecord {
  std::uint16_t x, y, heading;
  friend bool operator==(const CameraRecord&, const CameraRecord&) = default;
};
inline CameraRecord camera_record(std::size_t n) {
  return {camera_path_words[3 * n], camera_path_words[3 * n + 1], camera_path_words[3 * n + 2]};
}

}  // namespace maze_walk
