/*
 * Builds the upper half of a palette, colours 128 to 255, from single colours and ramps between
 * key colours. The blocks follow one another without a gap from kDarkGrey on; the entries before
 * it keep the zeros of the initialisation.
 */
#include <utility>

#include "assets/quads_picture/quads_picture.h"

namespace assets::quads_picture {

namespace {

struct Rgb {
  int r, g, b;
};

void set(QuadsColours& c, int i, Rgb v) {
  // The array starts at colour 128, so colour 156 lands at byte 84.
  const auto at = static_cast<std::size_t>(3 * (i - kBlack));
  c[at] = static_cast<std::uint8_t>(v.r);
  c[at + 1] = static_cast<std::uint8_t>(v.g);
  c[at + 2] = static_cast<std::uint8_t>(v.b);
}

// Colours first to last along straight lines between key colours.
template <std::size_t N>
void ramp(QuadsColours& c, int first, int last, const std::array<std::pair<int, Rgb>, N>& keys) {
  for (int i = first; i <= last; ++i) {
    // Picks the segment whose end key is the first not below i. Keys must ascend without repeats,
    // or the division below could be by zero.
    std::size_t k = 1;
    while (k + 1 < N && i > keys[k].first) ++k;
    const auto& [i0, c0] = keys[k - 1];
    const auto& [i1, c1] = keys[k];
    const auto mix = [i, i0 = i0, i1 = i1](int a, int b) {  // rounded to the nearest, halves away from a
      const int num = (b - a) * (i - i0), den = i1 - i0;
      // Integer division truncates toward zero, so falling components are negated first to round
      // like rising ones. From 16 to 2 over 9 steps, step 1 has num = -14 and gives 16 - 37 / 18 =
      // 14.
      return a + (num >= 0 ? (2 * num + den) / (2 * den) : -((-2 * num + den) / (2 * den)));
    };
    set(c, i, {mix(c0.r, c1.r), mix(c0.g, c1.g), mix(c0.b, c1.b)});
  }
}


}  // namespace

QuadsColours make_quads_colours() {
  QuadsColours c{};  // 128 to 155 black
  set(c, kDarkGrey, {2, 2, 2});
  ramp<2>(c, kDarkBlue, kDarkBlue + 9, {{{kDarkBlue, {0, 0, 16}}, {kDarkBlue + 9, {0, 0, 2}}}});
  set(c, kGrey, {4, 4, 4});
  ramp<6>(c, kSky, kSky + 40,
          {{{kSky, {57, 34, 1}},
            {kSky + 8, {54, 18, 14}},
            {kSky + 16, {44, 8, 32}},
            {kSky + 24, {26, 6, 40}},
            {kSky + 32, {8, 4, 30}},
            {kSky + 40, {0, 0, 1}}}});
  ramp<3>(c, kSun, kSun + 27, {{{kSun, {57, 35, 0}}, {kSun + 13, {52, 20, 0}}, {kSun + 27, {34, 4, 0}}}});
  ramp<2>(c, kRed, kRed + 8, {{{kRed, {25, 0, 0}}, {kRed + 8, {4, 0, 0}}}});
  ramp<2>(c, kOrangeRed, kOrangeRed + 9, {{{kOrangeRed, {36, 7, 0}}, {kOrangeRed + 9, {12, 0, 0}}}});
  return c;
}

}  // namespace assets::quads_picture
