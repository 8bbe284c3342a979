#include "maze_textures/maze_textures.h"

#include <algorithm>
#include <array>

#include "gen/registry.h"

namespace maze_textures {

namespace {

// Ramp ends in texel values.
constexpr int kOrangeBright = 1, kOrangeDark = 7;
constexpr int kGreenBright = 8, kGreenDark = 15;

// A texture being drawn, addressed (u, v) = (column, row).
struct Sheet {
  std::array<std::uint8_t, kTextureBytes> texel{};
  void set(int u, int v, int value) { texel[static_cast<std::size_t>(u * kSize + v)] = static_cast<std::uint8_t>(value); }
};

// Integer hash noise: the same bytes on every machine.
std::uint32_t hash(std::uint32_t a, std::uint32_t b, std::uint32_t seed) {
  std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// -range..range, evenly.
int jitter(int u, int v, std::uint32_t seed, int range) {
  return static_cast<int>(hash(static_cast<std::uint32_t>(u), static_cast<std::uint32_t>(v), seed) %
                          static_cast<std::uint32_t>(2 * range + 1)) - range;
}

int clamp_to(int value, int lo, int hi) { return std::clamp(value, lo, hi); }

// Red brick: courses 8 texels high, bricks 16 wide, every other course offset
// by half a brick; dark mortar, a lit top edge and a shaded bottom edge.
Sheet brick() {
  Sheet s;
  for (int v = 0; v < kSize; ++v) {
    const int course = v / 8, in_course = v % 8;
    for (int u = 0; u < kSize; ++u) {
      const int shifted = u + (course % 2) * 8;
      const int brick = (shifted / 16) % 4, in_brick = shifted % 16;
      int value;
      if (in_course == 7 || in_brick == 15) {
        value = kOrangeDark - (jitter(u, v, 11, 1) > 0 ? 1 : 0);
      } else {
        const int tone = 3 + jitter(brick, course, 12, 1);  // each brick its own tone
        value = tone + (jitter(u, v, 13, 3) == 3 ? 1 : 0) - (jitter(u, v, 14, 4) == 4 ? 1 : 0);
        if (in_course == 0) value -= 1;                     // lit top edge
        if (in_course == 6 || in_brick == 14) value += 1;   // shaded lower and right edges
      }
      s.set(u, v, clamp_to(value, kOrangeBright, kOrangeDark));
    }
  }
  return s;
}

// Mossy green stone: big blocks in three courses of uneven height, chamfered
// edges, cracks, and patches of lighter moss.
Sheet stone() {
  Sheet s;
  constexpr int kCourseTop[4] = {0, 22, 41, 64};
  for (int v = 0; v < kSize; ++v) {
    int course = 0;
    while (v >= kCourseTop[course + 1]) ++course;
    const int top = kCourseTop[course], bottom = kCourseTop[course + 1] - 1;
    for (int u = 0; u < kSize; ++u) {
      const int offset = course * 21;
      const int shifted = (u + offset) % kSize;
      const int block = shifted / 32, in_block = shifted % 32;
      int value = 11 + jitter(block, course, 21, 1);
      const int grain = jitter(u / 2, v / 2, 22, 2);
      value += grain / 2;
      if ((hash(static_cast<std::uint32_t>(u / 4), static_cast<std::uint32_t>(v / 3), 23) & 7) == 0) value -= 2;  // moss
      if (v == top || in_block == 0) value = kGreenBright + 1;                    // chamfer, lit
      if (v == bottom || in_block == 31) value = kGreenDark;                      // joint
      if (v == bottom - 1 || in_block == 30) value = std::max(value, 13);        // chamfer, shaded
      // a crack wandering down the middle of some blocks
      const int crack_u = 10 + (block * 7 + course * 5) % 12 + (v - top) / 3 % 3;
      if ((block + course) % 2 == 0 && in_block == crack_u && v > top + 3 && v < bottom - 3) value = 14;
      s.set(u, v, clamp_to(value, kGreenBright, kGreenDark));
    }
  }
  return s;
}

// A wooden door: vertical planks with grain inside a heavy frame, two iron
// bands and a ring handle.
Sheet door() {
  Sheet s;
  for (int u = 0; u < kSize; ++u) {
    for (int v = 0; v < kSize; ++v) {
      int value;
      const bool frame = u < 4 || u > 59 || v < 4;
      if (frame) {
        value = (u == 0 || v == 0) ? 3 : (u == 63 ? 7 : 5);
      } else {
        const int plank = (u - 4) / 8, in_plank = (u - 4) % 8;
        // grain: a line that sways down the plank
        const int sway = ((v + plank * 13) / 6) % 4;
        const int grain = (in_plank + sway) % 4 == 0 ? 1 : 0;
        value = 3 + (plank % 2) + grain + (jitter(u, v, 31, 6) == 6 ? 1 : 0);
        if (in_plank == 7) value = 7;  // gap between planks
        if (in_plank == 0) value = 2;  // lit plank edge
      }
      // iron bands
      if (!frame && (v == 14 || v == 15 || v == 48 || v == 49)) value = v % 2 ? 7 : 6;
      if (!frame && (v == 13 || v == 47)) value = 4;
      // ring handle
      const int du = u - 46, dv = v - 33;
      const int r2 = du * du + dv * dv;
      if (r2 >= 9 && r2 <= 20) value = (dv < 0) ? 2 : 6;
      s.set(u, v, clamp_to(value, kOrangeBright, kOrangeDark));
    }
  }
  return s;
}

// Green metal panels: four panels with bevelled edges, a rivet in each
// corner and a faint brushed pattern.
Sheet metal() {
  Sheet s;
  for (int u = 0; u < kSize; ++u) {
    for (int v = 0; v < kSize; ++v) {
      const int pu = u % 32, pv = v % 32;
      int value = 11 + ((u + v / 8) % 5 == 0 ? 1 : 0);
      if (pu == 0 || pv == 0) value = kGreenBright;            // lit bevel
      else if (pu == 1 || pv == 1) value = 9;
      else if (pu == 31 || pv == 31) value = kGreenDark;       // shaded bevel
      else if (pu == 30 || pv == 30) value = 14;
      // rivets
      for (int cu : {5, 26})
        for (int cv : {5, 26}) {
          const int du = pu - cu, dv = pv - cv;
          const int r2 = du * du + dv * dv;
          if (r2 <= 2) value = (du + dv < 0) ? 9 : 13;
          if (r2 == 0) value = kGreenBright;
        }
      // a vent in the middle of the upper panels
      if (pv >= 12 && pv <= 19 && pu >= 9 && pu <= 22 && v < 32) value = (pv % 2 == 0) ? kGreenDark : 10;
      s.set(u, v, value);
    }
  }
  return s;
}

// Tiles: an orange and green mosaic of diamonds in 16 x 16 tiles with dark grout.
Sheet tiles() {
  Sheet s;
  for (int u = 0; u < kSize; ++u) {
    for (int v = 0; v < kSize; ++v) {
      const int tu = u % 16, tv = v % 16;
      const int cu = tu < 8 ? tu : 15 - tu, cv = tv < 8 ? tv : 15 - tv;  // 0 at the edge, 7 at the middle
      int value;
      if (tu == 15 || tv == 15) {
        value = 0;  // grout
      } else if (cu + cv >= 9) {
        value = 2 + (14 - cu - cv) / 2;  // orange diamond, brightest in the middle
        value = clamp_to(value + (jitter(u, v, 51, 5) == 5 ? 1 : 0), kOrangeBright, 6);
      } else {
        const bool alternate = ((u / 16) + (v / 16)) % 2 == 0;
        value = (alternate ? 10 : 12) + (cu + cv < 3 ? 2 : 0);
        if (tu == 0 || tv == 0) value = 9;
      }
      s.set(u, v, value);
    }
  }
  return s;
}

}  // namespace

std::vector<std::uint8_t> make_wall_textures() {
  std::vector<std::uint8_t> out;
  out.reserve(kTextures * kTextureBytes);
  for (const Sheet& sheet : {brick(), stone(), door(), metal(), tiles()})
    out.insert(out.end(), sheet.texel.begin(), sheet.texel.end());
  return out;
}

void add_outputs(assets::Registry& registry) { registry.add("3DENG.DAT", make_wall_textures); }

}  // namespace maze_textures
