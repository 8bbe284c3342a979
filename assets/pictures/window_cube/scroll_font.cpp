#include "assets/pictures/window_cube/scroll_font.h"

#include <cmath>
#include <initializer_list>
#include <vector>

#include "assets/pictures/window_cube/raster.h"
#include "assets/pictures/window_cube/sheet_colours.h"

namespace window_cube_art {

namespace {

using namespace raster;

struct P {
  double x, y;  // on a 5 x 5 grid: x 0 (left) to 4, y 0 (top) to 4
};
using Stroke = std::vector<P>;
using Glyph = std::vector<Stroke>;

// The letters as strokes through grid points; a one-point stroke is a dot.
const std::vector<Glyph>& glyph_strokes() {
  static const std::vector<Glyph> g = {
      /* A */ {{{0, 4}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 4}}, {{0, 2.3}, {4, 2.3}}},
      /* B */ {{{0, 0}, {0, 4}, {3.2, 4}, {4, 3.1}, {3.2, 2}, {0, 2}}, {{0, 0}, {3, 0}, {3.8, 1}, {3.2, 2}}},
      /* C */ {{{4, 0.3}, {1, 0}, {0, 1}, {0, 3}, {1, 4}, {4, 3.7}}},
      /* D */ {{{0, 0}, {0, 4}, {3, 4}, {4, 3}, {4, 1}, {3, 0}, {0, 0}}},
      /* E */ {{{4, 0}, {0, 0}, {0, 4}, {4, 4}}, {{0, 2}, {3, 2}}},
      /* F */ {{{4, 0}, {0, 0}, {0, 4}}, {{0, 2}, {3, 2}}},
      /* G */ {{{4, 0.3}, {1, 0}, {0, 1}, {0, 3}, {1, 4}, {4, 4}, {4, 2.2}, {2.2, 2.2}}},
      /* H */ {{{0, 0}, {0, 4}}, {{4, 0}, {4, 4}}, {{0, 2}, {4, 2}}},
      /* I */ {{{2, 0}, {2, 4}}, {{1, 0}, {3, 0}}, {{1, 4}, {3, 4}}},
      /* J */ {{{4, 0}, {4, 3}, {3, 4}, {1, 4}, {0, 3}}},
      /* K */ {{{0, 0}, {0, 4}}, {{4, 0}, {1, 2}, {4, 4}}, {{0, 2}, {1, 2}}},
      /* L */ {{{0, 0}, {0, 4}, {4, 4}}},
      /* M */ {{{0, 4}, {0, 0}, {2, 2.2}, {4, 0}, {4, 4}}},
      /* N */ {{{0, 4}, {0, 0}, {4, 4}, {4, 0}}},
      /* O */ {{{1, 0}, {3, 0}, {4, 1}, {4, 3}, {3, 4}, {1, 4}, {0, 3}, {0, 1}, {1, 0}}},
      /* P */ {{{0, 4}, {0, 0}, {3, 0}, {4, 1}, {3, 2}, {0, 2}}},
      /* Q */ {{{1, 0}, {3, 0}, {4, 1}, {4, 3}, {3, 4}, {1, 4}, {0, 3}, {0, 1}, {1, 0}}, {{2.6, 2.6}, {4, 4}}},
      /* R */ {{{0, 4}, {0, 0}, {3, 0}, {4, 1}, {3, 2}, {0, 2}}, {{2, 2}, {4, 4}}},
      /* S */ {{{4, 0.2}, {1, 0}, {0, 1}, {1, 2}, {3, 2}, {4, 3}, {3, 4}, {0, 3.8}}},
      /* T */ {{{0, 0}, {4, 0}}, {{2, 0}, {2, 4}}},
      /* U */ {{{0, 0}, {0, 3}, {1, 4}, {3, 4}, {4, 3}, {4, 0}}},
      /* V */ {{{0, 0}, {2, 4}, {4, 0}}},
      /* W */ {{{0, 0}, {1, 4}, {2, 1.8}, {3, 4}, {4, 0}}},
      /* X */ {{{0, 0}, {4, 4}}, {{4, 0}, {0, 4}}},
      /* Y */ {{{0, 0}, {2, 2}, {4, 0}}, {{2, 2}, {2, 4}}},
      /* Z */ {{{0, 0}, {4, 0}, {0, 4}, {4, 4}}},
      /* ! */ {{{2, 0}, {2, 2.5}}, {{2, 4}}},
      /* . */ {{{2, 4}}},
      /* - */ {{{0.8, 2}, {3.2, 2}}},
  };
  return g;
}

// Grid to glyph pixels: the letter spans columns 3 to 25 and rows 2 to 11,
// leaving room for the shadow on the right and below.
constexpr double kLeft = 3.5, kStepX = 5.5, kTop = 2.2, kStepY = 2.3;
constexpr double kHalfWidth = 1.55;

// A glyph's strokes as segments in glyph pixels; a dot is a segment of no length.
struct Segment {
  double ax, ay, bx, by;
};
using Outline = std::vector<Segment>;

Outline outline_of(const Glyph& glyph) {
  Outline segments;
  for (const Stroke& s : glyph) {
    for (std::size_t i = 0; i < s.size(); ++i) {
      const P a = s[i];
      const P b = i + 1 < s.size() ? s[i + 1] : s[i];
      if (i + 1 == s.size() && s.size() > 1) break;
      segments.push_back({kLeft + a.x * kStepX, kTop + a.y * kStepY, kLeft + b.x * kStepX, kTop + b.y * kStepY});
    }
  }
  return segments;
}

// The square of segment_distance(): the nearest segment is the one with the
// smallest square, and the square root of that smallest square is the
// smallest distance exactly (the rounded root never decreases).
double squared_segment_distance(double px, double py, const Segment& g) {
  const double dx = g.bx - g.ax, dy = g.by - g.ay;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - g.ax) * dx + (py - g.ay) * dy) / len2 : 0;
  t = clamp01(t);
  const double ex = px - (g.ax + t * dx), ey = py - (g.ay + t * dy);
  return ex * ex + ey * ey;
}

double glyph_distance(const Outline& outline, double x, double y) {
  double best = 1e18;
  for (const Segment& g : outline) {
    const double d = squared_segment_distance(x, y, g);
    if (d < best) best = d;
  }
  return std::sqrt(best);
}

// The part of a pixel's 4 x 4 sample points that lie inside the strokes.
double coverage(const Outline& glyph, double px, double py) {
  int in = 0;
  for (int sy = 0; sy < 4; ++sy)
    for (int sx = 0; sx < 4; ++sx)
      if (glyph_distance(glyph, px + (sx + 0.5) / 4, py + (sy + 0.5) / 4) < kHalfWidth) ++in;
  return in / 16.0;
}

std::uint8_t glyph_pixel(const Outline& glyph, int x, int y) {
  const double c = coverage(glyph, x, y);
  if (c >= 0.8) {
    // Inside: a bright top edge, a darker lower edge, silver between.
    if (glyph_distance(glyph, x + 0.5, y - 0.6) >= kHalfWidth) return colour::kWhite;
    if (glyph_distance(glyph, x + 0.5, y + 1.6) >= kHalfWidth) return colour::kBlueRampEnd - 1;
    return colour::kGlyph;
  }
  if (c > 0.1) return static_cast<std::uint8_t>(colour::kBlueRamp + 2 + static_cast<int>(c * 5));  // 5 to 9
  // The shadow falls to the lower right.
  const double shadow = coverage(glyph, x - 1.5, y - 1.2);
  if (shadow >= 0.6) return colour::kBlack;
  if (shadow > 0.15) return colour::kGlyphOutline;
  if (c > 0) return colour::kBlueRamp;
  return colour::kField;
}

ScrollFont make_font() {
  ScrollFont f{};
  f.fill(colour::kField);
  const auto& glyphs = glyph_strokes();
  for (std::size_t g = 0; g < glyphs.size(); ++g) {
    const Outline outline = outline_of(glyphs[g]);
    for (int y = 0; y < kGlyphHeight; ++y)
      for (int x = 0; x < kGlyphWidth; ++x)
        f[g * kGlyphBytes + static_cast<std::size_t>(y * kGlyphWidth + x)] = glyph_pixel(outline, x, y);
  }
  return f;
}

}  // namespace

const ScrollFont& scroll_font() {
  static const ScrollFont f = make_font();
  return f;
}

int glyph_of(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c == '!') return 26;
  if (c == '.') return 27;
  if (c == '-') return 28;
  return kBlankGlyph;
}

}  // namespace window_cube_art
