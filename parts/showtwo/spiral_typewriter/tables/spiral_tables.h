#pragma once
#include <array>
#include <cstdint>

#include "frame/vga/palette.h"

// The spiral typewriter's stored data: its palette, the emblem and the panel,
// the panel's path, the depth bob and the row and bit-mask tables of its
// span fill in the 16-colour planar mode.
namespace spiral_typewriter {

// 24 colours: 0-7 for pixel values 0-7 (background, panel, emblem), 8-15
// never shown but 9 as the border, 16-23 for the text over each of them.
inline constexpr std::size_t kPaletteBytes = 72;
using SpiralPalette = std::array<std::uint8_t, kPaletteBytes>;
extern const SpiralPalette spiral_palette;

struct Vertex {
  std::int16_t x, y, z;
};

// Four squares of 1000 in a 2 x 2 arrangement; vertices 4k to 4k + 3 are
// the corners of square k.
inline constexpr std::size_t kEmblemVertices = 16;
extern const std::array<Vertex, kEmblemVertices> emblem_vertices;

// Eight triangles of vertex indices, in drawing order: (4k, 4k+1, 4k+2) and
// (4k+1, 4k+2, 4k+3) for each square k.
inline constexpr std::size_t kEmblemFaces = 8;
using Face = std::array<std::uint8_t, 3>;
extern const std::array<Face, kEmblemFaces> emblem_faces;

// The panel: T1, T2 and T5 make the square at z = 0, T3 and T4 the flap on
// its left edge; three vertices per triangle, in the order T1 to T5.
inline constexpr std::size_t kPanelTriangles = 5;
inline constexpr std::size_t kPanelVertices = 3 * kPanelTriangles;
extern const std::array<Vertex, kPanelVertices> panel_vertices;

// The planes each panel triangle fills, as a bit set in fill order: T1 and
// T2 plane 0, T3 and T4 planes 0 then 1, T5 plane 1.
extern const std::array<std::uint8_t, kPanelTriangles> panel_planes;

// One record a frame: depth 30000 - 20i and angle 7(i + 1) mod 721.
struct PanelRecord {
  std::int16_t depth;
  std::uint16_t angle;
};
inline constexpr std::size_t kPanelPathRecords = 1151;
extern const std::array<PanelRecord, kPanelPathRecords> panel_path;

// Depth offsets of the emblem's bob, one entry a frame.
inline constexpr std::size_t kDepthBobEntries = 201;
extern const std::array<std::int16_t, kDepthBobEntries> emblem_depth_bob;

// Byte offset in a page of the row for projected sy: (sy - 200) x 40.
inline constexpr std::size_t kSpiralRowEntries = 451;
extern const std::array<std::int16_t, kSpiralRowEntries> spiral_row_table;

// Bits of a span's end bytes, by screen column: the left end covers bits
// from x AND 7 to the byte's right end, the right end from its left end to
// x AND 7 (bit 7 is the leftmost pixel).
inline constexpr std::size_t kBitMaskColumns = 328;
extern const std::array<std::uint8_t, kBitMaskColumns> left_bit_masks;
extern const std::array<std::uint8_t, kBitMaskColumns> right_bit_masks;

}  // namespace spiral_typewriter
