#pragma once
#include <array>
#include <cstdint>

#include "frame/vga/palette.h"

// The wobble cube's stored data: its palette, the cube with its face
// records, the squash tables and their cycle, and the sway of the rows.
namespace wobble_cube {

// Colour 0 black, 1 and 2 the stripes, 16 to 79 four ramps of 16 for the
// faces; every other colour black (never drawn).
extern const frame::vga::DacPalette cube_palette;

struct Vertex {
  std::int16_t x, y, z;
};

// Corners 0 to 7, the tips of the six face normals 8 to 13 (2000 outside
// each face) and the face centres 14 to 19.
inline constexpr std::size_t kCubeVertices = 20;
extern const std::array<Vertex, kCubeVertices> cube_vertices;

// One triangle of a face: the face's centre and normal tip, which give its
// shade, its three corners and the first colour of its ramp.
struct CubeFaceRecord {
  std::uint8_t centre;
  std::uint8_t tip;
  std::array<std::uint8_t, 3> corners;
  std::uint8_t colour_base;
};
inline constexpr std::size_t kCubeFaceRecords = 12;
extern const std::array<CubeFaceRecord, kCubeFaceRecords> cube_face_records;

// Entry y of a table: the byte offset (screen row x 80) at which projected
// row y is drawn; each entry 0 or 1 row below the one before.
inline constexpr std::size_t kSquashRows = 351;
inline constexpr std::size_t kSquashTables = 42;
using SquashTable = std::array<std::int16_t, kSquashRows>;
extern const std::array<SquashTable, kSquashTables> squash_tables;

// The table of each frame, one entry in four used.
inline constexpr std::size_t kSquashSequenceEntries = 400;
extern const std::array<std::uint8_t, kSquashSequenceEntries> squash_sequence;

// Sideways shift in pixels of a projected row: three copies of one 201-row
// sine wave of amplitude 20.
inline constexpr std::size_t kRowSwayEntries = 603;
extern const std::array<std::int16_t, kRowSwayEntries> row_sway;

}  // namespace wobble_cube
