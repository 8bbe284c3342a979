/*
 * Holds the cube's geometry and assembles its palette from four brightness ramps. Face records
 * refer to vertices by index and to ramps by first colour, so the vertex order, the records and
 * the palette layout must be changed together. The drawing code projects all the vertices, then
 * uses the centre and tip for shade and the corners for the outline.
 */
#include "parts/showtwo/wobble_cube/tables/wobble_tables.h"

namespace wobble_cube {

namespace {

struct Rgb {
  std::uint8_t r, g, b;
};
using Ramp = std::array<Rgb, 16>;

// Components are 6-bit DAC values, 0 to 63. Face shading picks entries 4 to 15, so the darkest
// four of each ramp are not used by the cube.
constexpr Ramp kRamp16 = {{{0, 0, 0},    {3, 2, 3},    {6, 6, 7},    {10, 9, 11},  {14, 13, 15}, {17, 16, 19},
                           {21, 20, 23}, {25, 23, 27}, {28, 26, 31}, {32, 30, 35}, {35, 33, 39}, {39, 37, 43},
                           {43, 40, 47}, {46, 44, 51}, {50, 47, 55}, {54, 51, 59}}};
constexpr Ramp kRamp32 = {{{0, 0, 0},    {2, 3, 2},    {6, 7, 6},    {9, 11, 9},   {12, 15, 13}, {16, 19, 16},
                           {19, 23, 20}, {23, 27, 23}, {26, 31, 26}, {29, 35, 30}, {33, 39, 33}, {36, 43, 37},
                           {40, 47, 40}, {43, 51, 44}, {46, 55, 47}, {50, 59, 51}}};
constexpr Ramp kRamp48 = {{{0, 0, 0},    {1, 2, 3},    {3, 6, 7},    {6, 10, 12},  {8, 13, 16},  {10, 17, 20},
                           {12, 21, 24}, {15, 24, 29}, {17, 28, 33}, {19, 32, 37}, {21, 35, 41}, {24, 39, 46},
                           {26, 43, 50}, {28, 46, 54}, {30, 50, 58}, {33, 54, 63}}};
constexpr Ramp kRamp64 = {{{0, 0, 0},    {3, 3, 2},    {7, 7, 6},    {11, 11, 9},  {15, 15, 12}, {19, 19, 16},
                           {23, 23, 19}, {27, 27, 23}, {31, 31, 26}, {35, 35, 29}, {39, 39, 33}, {43, 43, 36},
                           {47, 47, 40}, {51, 51, 43}, {55, 55, 46}, {59, 59, 50}}};

constexpr void put(frame::vga::DacPalette& p, std::size_t colour, Rgb c) {
  p[3 * colour] = c.r;
  p[3 * colour + 1] = c.g;
  p[3 * colour + 2] = c.b;
}

// The palette starts zeroed, which leaves unlisted colours black. Ramp r begins at 16 * (r + 1),
// so the last entry of the fourth is colour 79; these starts are the colour bases in the face
// records.
constexpr frame::vga::DacPalette build_palette() {
  frame::vga::DacPalette p{};
  put(p, 1, {0, 15, 18});
  put(p, 2, {0, 12, 15});
  const Ramp* ramps[] = {&kRamp16, &kRamp32, &kRamp48, &kRamp64};
  for (std::size_t r = 0; r < 4; ++r)
    for (std::size_t i = 0; i < 16; ++i) put(p, 16 * (r + 1) + i, (*ramps[r])[i]);
  return p;
}

}  // namespace

const frame::vga::DacPalette cube_palette = build_palette();

// In a corner's index, bit 0 set means positive x, bit 1 positive y and bit 2 negative z: corner 5
// is (2000, -2000, -2000). Tips and centres follow the same face order, so a centre's index is its
// tip's plus 6.
const std::array<Vertex, kCubeVertices> cube_vertices = {{
    {-2000, -2000, 2000}, {2000, -2000, 2000}, {-2000, 2000, 2000}, {2000, 2000, 2000},      // corners 0-3
    {-2000, -2000, -2000}, {2000, -2000, -2000}, {-2000, 2000, -2000}, {2000, 2000, -2000},  // corners 4-7
    {0, 0, 4000}, {0, 0, -4000}, {-4000, 0, 0}, {4000, 0, 0}, {0, -4000, 0}, {0, 4000, 0},  // normal tips
    {0, 0, 2000}, {0, 0, -2000}, {-2000, 0, 0}, {2000, 0, 0}, {0, -2000, 0}, {0, 2000, 0},  // face centres
}};

// The two triangles of a face share centre and tip, hence the same visibility and brightness step,
// but use different ramps. Corner order is free, since visibility comes from depth and not from
// winding.
const std::array<CubeFaceRecord, kCubeFaceRecords> cube_face_records = {{
    {14, 8, {0, 1, 2}, 16},  {14, 8, {1, 2, 3}, 32},  // +z
    {15, 9, {4, 5, 6}, 48},  {15, 9, {5, 6, 7}, 64},  // -z
    {16, 10, {0, 4, 2}, 16}, {16, 10, {2, 6, 4}, 48}, // -x
    {17, 11, {1, 5, 3}, 32}, {17, 11, {3, 7, 5}, 64}, // +x
    {18, 12, {0, 1, 4}, 16}, {18, 12, {4, 5, 1}, 64}, // -y
    {19, 13, {2, 6, 7}, 32}, {19, 13, {2, 3, 7}, 48}, // +y
}};

}  // namespace wobble_cube
