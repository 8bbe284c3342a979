#include "parts/showtwo/spiral_typewriter/tables/spiral_tables.h"

namespace spiral_typewriter {

namespace {

constexpr std::array<PanelRecord, kPanelPathRecords> build_panel_path() {
  std::array<PanelRecord, kPanelPathRecords> t{};
  for (std::size_t i = 0; i < t.size(); ++i)
    t[i] = {static_cast<std::int16_t>(30000 - 20 * static_cast<int>(i)), static_cast<std::uint16_t>(7 * (i + 1) % 721)};
  return t;
}

constexpr std::array<std::int16_t, kSpiralRowEntries> build_rows() {
  std::array<std::int16_t, kSpiralRowEntries> t{};
  for (std::size_t y = 0; y < t.size(); ++y) t[y] = static_cast<std::int16_t>((static_cast<int>(y) - 200) * 40);
  return t;
}

constexpr std::array<std::uint8_t, kBitMaskColumns> build_left_masks() {
  std::array<std::uint8_t, kBitMaskColumns> t{};
  for (std::size_t x = 0; x < t.size(); ++x) t[x] = static_cast<std::uint8_t>(0xFF >> (x & 7));
  return t;
}

constexpr std::array<std::uint8_t, kBitMaskColumns> build_right_masks() {
  std::array<std::uint8_t, kBitMaskColumns> t{};
  for (std::size_t x = 0; x < t.size(); ++x) t[x] = static_cast<std::uint8_t>(0xFF << (7 - (x & 7)));
  return t;
}

}  // namespace

const SpiralPalette spiral_palette = {
    0,  0,  15,  // 0 background
    40, 30, 50,  // 1 panel, plane 0
    30, 20, 40,  // 2 panel, plane 1
    20, 10, 30,  // 3 panel, both planes
    30, 10, 0,   // 4 emblem
    60, 17, 0,   // 5 emblem over panel plane 0
    53, 9,  0,   // 6 emblem over panel plane 1
    45, 5,  0,   // 7 emblem over both panel planes
    0,  0,  0,   // 8
    0,  0,  0,   // 9 border
    63, 48, 0,   // 10
    63, 36, 0,   // 11
    63, 16, 0,   // 12
    56, 8,  0,   // 13
    48, 4,  0,   // 14
    38, 4,  0,   // 15
    50, 50, 50,  // 16 text
    45, 45, 45,  // 17 text over panel plane 0
    40, 40, 40,  // 18 text over panel plane 1
    35, 35, 35,  // 19 text over both panel planes
    45, 45, 45,  // 20 text over emblem
    40, 40, 40,  // 21 text over emblem and panel plane 0
    35, 35, 35,  // 22 text over emblem and panel plane 1
    30, 30, 30,  // 23 text over emblem and both panel planes
};

const std::array<Vertex, kEmblemVertices> emblem_vertices = {{
    {-1500, -1500, 0}, {-1500, -500, 0}, {-500, -1500, 0}, {-500, -500, 0},  // square 0
    {1500, 1500, 0},   {1500, 500, 0},   {500, 1500, 0},   {500, 500, 0},    // square 1
    {-1500, 1500, 0},  {-1500, 500, 0},  {-500, 1500, 0},  {-500, 500, 0},   // square 2
    {1500, -1500, 0},  {1500, -500, 0},  {500, -1500, 0},  {500, -500, 0},   // square 3
}};

const std::array<Face, kEmblemFaces> emblem_faces = {{
    {0, 1, 2}, {1, 2, 3}, {4, 5, 6}, {5, 6, 7}, {8, 9, 10}, {9, 10, 11}, {12, 13, 14}, {13, 14, 15},
}};

const std::array<Vertex, kPanelVertices> panel_vertices = {{
    {-500, 0, 0},    {-500, -500, 0},   {500, -500, 0},    // T1
    {-500, 0, 0},    {-500, 500, 0},    {500, 500, 0},     // T2
    {-500, -500, 0}, {-500, -500, 500}, {-500, 500, 0},    // T3
    {-500, 500, 0},  {-500, 500, 500},  {-500, -500, 500}, // T4
    {-500, 0, 0},    {500, -500, 0},    {500, 500, 0},     // T5
}};

const std::array<std::uint8_t, kPanelTriangles> panel_planes = {0x01, 0x01, 0x03, 0x03, 0x02};

const std::array<PanelRecord, kPanelPathRecords> panel_path = build_panel_path();
const std::array<std::int16_t, kSpiralRowEntries> spiral_row_table = build_rows();
const std::array<std::uint8_t, kBitMaskColumns> left_bit_masks = build_left_masks();
const std::array<std::uint8_t, kBitMaskColumns> right_bit_masks = build_right_masks();

}  // namespace spiral_typewriter
