#include "assets/pictures/window_cube/sheet_palette.h"

#include "assets/pictures/window_cube/sheet_colours.h"

namespace window_cube_art {

namespace {

struct Rgb {
  int r, g, b;
};

void put(Palette& p, int index, Rgb c) {
  p[static_cast<std::size_t>(3 * index)] = static_cast<std::uint8_t>(c.r);
  p[static_cast<std::size_t>(3 * index + 1)] = static_cast<std::uint8_t>(c.g);
  p[static_cast<std::size_t>(3 * index + 2)] = static_cast<std::uint8_t>(c.b);
}

// A linear ramp of `count` colours from `from` to `to`, both ends included,
// each component rounded to the nearest step.
void ramp(Palette& p, int first, int count, Rgb from, Rgb to) {
  for (int i = 0; i < count; ++i) {
    const int d = count > 1 ? count - 1 : 1;
    auto mix = [&](int a, int b) { return (a * (d - i) + b * i + d / 2) / d; };
    put(p, first + i, {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b)});
  }
}

// Ramps through several stops spread evenly over the range.
void ramp_stops(Palette& p, int first, int count, std::initializer_list<Rgb> stops) {
  const int segments = static_cast<int>(stops.size()) - 1;
  const Rgb* s = stops.begin();
  for (int i = 0; i < count; ++i) {
    const int scaled = i * segments * 64 / (count - 1);  // position in 1/64 of a segment
    const int k = scaled / 64 < segments ? scaled / 64 : segments - 1;
    const int t = scaled - 64 * k;
    auto mix = [&](int a, int b) { return (a * (64 - t) + b * t + 32) / 64; };
    put(p, first + i, {mix(s[k].r, s[k + 1].r), mix(s[k].g, s[k + 1].g), mix(s[k].b, s[k + 1].b)});
  }
}

Palette make_palette() {
  using namespace colour;
  Palette p{};
  // The glyphs: a pale silver face over a blue rim, a near-black shadow.
  put(p, kGlyphOutline, {5, 2, 12});
  put(p, kGlyph, {56, 58, 63});
  ramp_stops(p, kBlueRamp, 7, {{2, 2, 9}, {8, 10, 26}, {42, 48, 62}});
  // The fixed colours of the lines and the wire cube.
  put(p, kLineA, {28, 28, 28});
  put(p, kLineB, {12, 8, 12});
  put(p, kLineC, {28, 20, 16});
  put(p, kNebula, {12, 6, 27});
  put(p, kField, {9, 3, 20});
  put(p, kNebulaLight, {21, 11, 37});
  // Unnamed entries: a dim violet ramp, so nothing reads as garbage.
  ramp(p, 14, 6, {12, 6, 24}, {22, 12, 36});
  ramp(p, 21, 10, {14, 6, 26}, {26, 10, 38});
  put(p, kScrollStart, {34, 10, 44});
  ramp(p, 32, 8, {16, 6, 28}, {30, 14, 42});
  // fendo1.dat: a night sky into a sunset, the sun, two ranges of hills,
  // a dark floor and its glowing grid.
  ramp_stops(p, kSky, kSkyShades, {{2, 1, 10}, {12, 3, 28}, {34, 6, 40}, {56, 16, 34}, {63, 38, 20}});
  ramp_stops(p, kSun, kSunShades, {{63, 62, 30}, {63, 44, 16}, {63, 18, 36}});
  ramp(p, kFarHills, kHillShades, {18, 6, 34}, {34, 12, 46});
  ramp(p, kNearHills, kHillShades, {6, 1, 14}, {22, 6, 32});
  ramp_stops(p, kFloor, kFloorShades, {{6, 2, 16}, {16, 4, 30}, {36, 10, 44}});
  ramp_stops(p, kGrid, kGridShades, {{30, 10, 44}, {56, 18, 56}, {40, 58, 63}});
  put(p, kSkyStar, {52, 54, 63});
  // The stars' glow.
  ramp(p, kStarGlow, 4, {24, 24, 44}, {60, 60, 56});
  put(p, kCheckerA, {62, 50, 14});
  put(p, kCheckerB, {38, 6, 18});
  // The portrait.
  ramp_stops(p, kSkin, kSkinShades, {{10, 4, 4}, {36, 18, 12}, {54, 36, 26}, {63, 52, 44}});
  ramp_stops(p, kHair, kHairShades, {{3, 1, 2}, {16, 6, 4}, {38, 16, 8}, {52, 30, 14}});
  ramp_stops(p, kBackdrop, kBackdropShades, {{2, 8, 12}, {6, 22, 28}, {18, 40, 44}});
  ramp(p, kLips, kLipShades, {24, 4, 8}, {56, 18, 22});
  ramp(p, kIris, kIrisShades, {2, 6, 8}, {16, 40, 34});
  ramp_stops(p, kCloth, kClothShades, {{8, 2, 14}, {28, 8, 34}, {46, 24, 54}});
  put(p, kWhite, {63, 63, 63});
  put(p, 255, {63, 63, 63});
  return p;
}

}  // namespace

const Palette& sheet_palette() {
  static const Palette p = make_palette();
  return p;
}

}  // namespace window_cube_art
