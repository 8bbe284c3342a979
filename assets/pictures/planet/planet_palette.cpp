/*
 * Builds the 128-colour palette of the planet picture, with levels from 0 to 63. make_palette lays
 * ramps and single colours side by side so that each index from 0 to 127 is set once, and
 * picture_palette keeps the result. The drawing code picks shades by adding an offset to the start
 * of a ramp, so moving or shortening one changes the picture too.
 */
#include <cstddef>

#include "assets/pictures/planet/planet_picture.h"

namespace assets::planet {

namespace {

struct Rgb {
  int r, g, b;
};

struct Stop {
  int index;
  Rgb colour;
};

// Fills colours from the first stop's index to the last one's, linearly
// between neighbouring stops (rounded to the nearest).
template <std::size_t N>
void ramp(Palette& p, const Stop (&stops)[N]) {
  for (std::size_t k = 0; k + 1 < N; ++k) {
    const Stop& a = stops[k];
    const Stop& b = stops[k + 1];
    const int span = b.index - a.index;
    for (int i = a.index; i <= b.index; ++i) {
      const int t = i - a.index;
      // Adding span / 2 before the division rounds to nearest, as no level is negative. From 63 to
      // 50 over a span of 7, step 3 gives (252 + 150 + 3) / 7 = 57. Indices must rise from stop to
      // stop, or span is zero.
      const auto mix = [&](int x, int y) { return (x * (span - t) + y * t + span / 2) / span; };
      p[3 * i] = static_cast<std::uint8_t>(mix(a.colour.r, b.colour.r));
      p[3 * i + 1] = static_cast<std::uint8_t>(mix(a.colour.g, b.colour.g));
      p[3 * i + 2] = static_cast<std::uint8_t>(mix(a.colour.b, b.colour.b));
    }
  }
}

void set(Palette& p, int i, Rgb c) {
  p[3 * i] = static_cast<std::uint8_t>(c.r);
  p[3 * i + 1] = static_cast<std::uint8_t>(c.g);
  p[3 * i + 2] = static_cast<std::uint8_t>(c.b);
}

Palette make_palette() {
  Palette p{};
  ramp(p, {{0, {63, 63, 63}}, {7, {50, 57, 63}}, {16, {28, 44, 63}}, {28, {11, 26, 54}}, {40, {4, 13, 38}},
           {49, {1, 4, 20}}});
  ramp(p, {{50, {52, 53, 55}}, {67, {11, 11, 13}}});
  ramp(p, {{68, {40, 54, 63}}, {71, {22, 42, 61}}});
  ramp(p, {{72, {13, 0, 16}}, {83, {58, 18, 60}}});
  ramp(p, {{84, {30, 30, 32}}, {93, {3, 3, 4}}});
  set(p, 94, {0, 0, 0});
  ramp(p, {{95, {16, 0, 0}}, {102, {48, 5, 0}}, {110, {63, 34, 0}}, {117, {63, 60, 12}}});
  set(p, 118, {63, 63, 38});
  set(p, 119, {63, 63, 54});
  set(p, 120, {42, 42, 44});
  ramp(p, {{121, {0, 0, 7}}, {125, {4, 6, 21}}});
  set(p, 126, {63, 28, 63});
  set(p, 127, {63, 50, 63});
  return p;
}

}  // namespace

const Palette& picture_palette() {
  // Made on the first call and kept, so the reference stays valid.
  static const Palette p = make_palette();
  return p;
}

}  // namespace assets::planet
