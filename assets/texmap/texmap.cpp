#include "texmap/texmap.h"

#include <algorithm>
#include <cstdlib>
#include <array>
#include <string_view>

#include "gen/registry.h"

namespace texmap {

namespace {

// ----- the palette ------------------------------------------------------

// Fixed colours, in lattice units of 4 (component / 4).
struct Anchor {
  int index;
  int r, g, b;
};
constexpr Anchor kAnchors[] = {
    {0, 0, 0, 0},     {1, 0, 0, 1},      {2, 0, 0, 2},       {10, 1, 2, 2},
    {50, 5, 5, 9},    {100, 10, 9, 12},  {129, 14, 15, 15},  {130, 15, 15, 15},
};

// ----- the caption font: 7 rows, '#' set ---------------------------------

struct Glyph {
  char letter;
  std::array<std::string_view, 7> rows;
};
constexpr Glyph kGlyphs[] = {
    {'T', {"#########", "#########", "   ###   ", "   ###   ", "   ###   ", "   ###   ", "   ###   "}},
    {'E', {"########", "########", "##      ", "######  ", "##      ", "########", "########"}},
    {'X', {"##     ##", " ##   ## ", "  ## ##  ", "  #####  ", "  ## ##  ", " ##   ## ", "##     ##"}},
    {'U', {"##    ##", "##    ##", "##    ##", "##    ##", "##    ##", "########", " ###### "}},
    {'R', {"####### ", "##    ##", "##    ##", "####### ", "##  ##  ", "##   ## ", "##    ##"}},
    {'D', {"####### ", "########", "##    ##", "##    ##", "##    ##", "########", "####### "}},
    {'I', {"###", " # ", " # ", " # ", " # ", " # ", "###"}},
    {'S', {" #######", "##      ", "##      ", "########", "      ##", "      ##", "####### "}},
    {'O', {" ###### ", "########", "##    ##", "##    ##", "##    ##", "########", " ###### "}},
    {'N', {"##     ##", "###    ##", "####   ##", "## ##  ##", "##  ## ##", "##   ####", "##    ###"}},
};

const Glyph& glyph(char c) {
  for (const Glyph& g : kGlyphs)
    if (g.letter == c) return g;
  return kGlyphs[0];
}

// Writes `word` reading upward from strip row `bottom`, each letter turned a
// quarter turn counter-clockwise: glyph row y goes to strip column 2 + y and
// glyph column x to strip row (letter's bottom) - x.
void put_word(std::array<std::uint8_t, kCaptionWidth * kCaptionHeight>& strip, std::string_view word, int bottom) {
  for (char c : word) {
    const Glyph& g = glyph(c);
    const int width = static_cast<int>(g.rows[0].size());
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < width; ++x)
        if (g.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#')
          strip[static_cast<std::size_t>((bottom - x) * kCaptionWidth + 2 + y)] = kCaptionColour;
    bottom -= width + 1;  // one blank row between letters
  }
}

// ----- the texture ------------------------------------------------------

std::uint32_t hash(std::uint32_t a, std::uint32_t b) {
  std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x632BE5ABu) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

int isqrt(int v) {
  int r = 0;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

// Brightness 1..130 of texel (x, y).
int brightness(int x, int y) {
  const int tx = x / 32, ty = y / 32, u = x % 32, v = y % 32;
  // tile face: a diagonal gradient over the whole wall
  int level = 34 + (x + y) * 44 / 510;
  // the motif of the tile
  const int du = u - 15, dv = v - 15;
  const int r2 = du * du + dv * dv;
  switch ((tx + 2 * ty) % 4) {
    case 0:  // a ring
      if (r2 >= 49 && r2 <= 100) level += (du + dv < 0) ? 28 : 14;
      break;
    case 1:  // a sunken diamond
      if (std::abs(du) + std::abs(dv) <= 9) level -= 14 + (du + dv > 0 ? 6 : 0);
      break;
    case 2:  // a cross
      if ((std::abs(du) <= 2 && std::abs(dv) <= 10) || (std::abs(dv) <= 2 && std::abs(du) <= 10)) level += 22;
      break;
    default:  // four studs
      if ((std::abs(du) - 7) * (std::abs(du) - 7) + (std::abs(dv) - 7) * (std::abs(dv) - 7) <= 6) level += 30;
      break;
  }
  // bevels: lit from the top left
  if (u < 3 || v < 3) level += 26;
  if (u > 28 || v > 28) level -= 22;
  if (u == 31 || v == 31) level = 6;  // grout
  // the great ring over the wall, shaded by the same light
  const int dx = x - 128, dy = y - 128;
  const int d = isqrt(dx * dx + dy * dy);
  if (d >= 92 && d <= 106) {
    const int lit = d > 0 ? (-dx - dy) * 30 / d : 0;
    const int edge = (d == 92 || d == 106) ? -20 : 0;
    level = 88 + lit + edge - std::abs(d - 99) * 3;
  }
  if (d >= 20 && d <= 26) level = 100 + (d > 0 ? (-dx - dy) * 26 / d : 0);
  if (d < 20) level = 118 - d * 2;
  level += static_cast<int>(hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) % 5) - 2;
  return std::clamp(level, 1, kPaletteColours - 1);
}

}  // namespace

std::vector<std::uint8_t> make_texture() {
  std::vector<std::uint8_t> out(kSize * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) out[static_cast<std::size_t>(y * kSize + x)] = static_cast<std::uint8_t>(brightness(x, y));
  return out;
}

std::array<std::uint8_t, 768> make_target_palette() {
  // Colour i lies near the line between its neighbouring anchors; it takes
  // the nearest lattice colour no other entry has taken (in thousandths).
  std::array<bool, 16 * 16 * 16> taken{};
  const auto key = [](int r, int g, int b) { return static_cast<std::size_t>((r * 16 + g) * 16 + b); };
  for (const Anchor& a : kAnchors) taken[key(a.r, a.g, a.b)] = true;
  std::array<std::uint8_t, 768> palette{};
  for (std::size_t k = 0; k + 1 < std::size(kAnchors); ++k) {
    const Anchor& a = kAnchors[k];
    const Anchor& b = kAnchors[k + 1];
    for (int i = a.index; i <= b.index; ++i) {
      int r = a.r, g = a.g, bl = a.b;
      if (i == b.index) {
        r = b.r, g = b.g, bl = b.b;
      } else if (i != a.index) {
        const int span = b.index - a.index, t = i - a.index;
        const int tr = (a.r * 1000 * (span - t) + b.r * 1000 * t) / span;
        const int tg = (a.g * 1000 * (span - t) + b.g * 1000 * t) / span;
        const int tb = (a.b * 1000 * (span - t) + b.b * 1000 * t) / span;
        long best = -1;
        for (int cr = 0; cr < 16; ++cr)
          for (int cg = 0; cg < 16; ++cg)
            for (int cb = 0; cb < 16; ++cb) {
              if (taken[key(cr, cg, cb)]) continue;
              const long er = cr * 1000 - tr, eg = cg * 1000 - tg, eb = cb * 1000 - tb;
              // a blue tint: colours bluer than their red and green cost less
              const long tint = (cb >= cr && cb >= cg) ? 0 : 400000;
              const long cost = er * er + eg * eg + eb * eb + tint;
              if (best < 0 || cost < best) best = cost, r = cr, g = cg, bl = cb;
            }
        taken[key(r, g, bl)] = true;
      }
      palette[static_cast<std::size_t>(3 * i)] = static_cast<std::uint8_t>(4 * r);
      palette[static_cast<std::size_t>(3 * i + 1)] = static_cast<std::uint8_t>(4 * g);
      palette[static_cast<std::size_t>(3 * i + 2)] = static_cast<std::uint8_t>(4 * bl);
    }
  }
  return palette;
}

std::array<std::uint8_t, kCaptionWidth * kCaptionHeight> make_caption_strip() {
  std::array<std::uint8_t, kCaptionWidth * kCaptionHeight> strip{};
  put_word(strip, "TEXTURE", 159);
  put_word(strip, "DISTORTION", 83);
  return strip;
}

void add_outputs(assets::Registry& registry) { registry.add("texmap.bin", make_texture); }

}  // namespace texmap
