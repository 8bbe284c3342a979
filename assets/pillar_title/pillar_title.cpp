#include "assets/pillar_title/pillar_title.h"

#include <algorithm>
#include <string_view>

#include "assets/pillar_title/block_letters.h"
#include "assets/pixel_noise/pixel_noise.h"

namespace assets::pillar_title {

namespace {

// Colour blocks of the title's 128.
constexpr int kSpeckle = 1;     // 1-7: lighter blues of the ground
constexpr int kStar = 8;        // 8-15: bright specks
constexpr int kShadow = 16;     // 16-23: the letters' drop shadow
constexpr int kGlow = 24;       // 24-31: a faint glow around the letters
constexpr int kBody = 32;       // 32-95: the letters' texture, orange to violet
constexpr int kBodySteps = 64;
constexpr int kLight = 96;      // 96-111: top and left bevel
constexpr int kDark = 112;      // 112-127: bottom and right bevel

using pixel_noise::noise;
using pixel_noise::triangle;

// Grid row of pixel row y (rows 4 to 34): strokes 7 high, counters 5.
int grid_row(int y) {
  constexpr std::array<int, kGridRows> kHeights = {7, 5, 7, 5, 7};
  int top = kLetterTop;
  for (int r = 0; r < kGridRows; ++r) {
    if (y < top + kHeights[static_cast<std::size_t>(r)]) return y < top ? -1 : r;
    top += kHeights[static_cast<std::size_t>(r)];
  }
  return -1;
}

bool grid_ink(int x, int y) {
  const int row = grid_row(y);
  if (row < 0) return false;
  for (const WordSpan& w : kWords) {
    if (x < w.first_x || x > w.last_x) continue;
    const int columns = word_columns(w.word);
    const int width = w.last_x - w.first_x + 1;
    const int column = (2 * (x - w.first_x) + 1) * columns / (2 * width);
    return word_cell(w.word, column, row);
  }
  return false;
}

// Steps from (x, y) toward (dx, dy) before leaving the grid's ink, up to 2.
int steps_inside(int x, int y, int dx, int dy) {
  int n = 0;
  while (n < 2 && grid_ink(x + (n + 1) * dx, y + (n + 1) * dy)) ++n;
  return n;
}

// The grid's ink with every outer corner cut by a three-pixel triangle.
bool ink(int x, int y) {
  if (!grid_ink(x, y)) return false;
  for (int dx : {-1, 1})
    for (int dy : {-1, 1})
      if (steps_inside(x, y, dx, 0) + steps_inside(x, y, 0, dy) < 2 && !grid_ink(x + dx, y + dy)) return false;
  return true;
}

// The body's ramp: orange-yellow, orange, red, magenta, violet.
struct Rgb {
  int r, g, b;
};
Rgb body_colour(int t) {
  constexpr std::array<std::pair<int, Rgb>, 5> kKeys = {{
      {0, {63, 46, 10}}, {18, {63, 26, 2}}, {34, {56, 8, 18}}, {50, {44, 4, 38}}, {63, {26, 4, 46}},
  }};
  for (std::size_t k = 1; k < kKeys.size(); ++k) {
    const auto& [t1, c1] = kKeys[k];
    if (t > t1) continue;
    const auto& [t0, c0] = kKeys[k - 1];
    const auto mix = [t, t0 = t0, t1 = t1](int a, int b) { return a + (b - a) * (t - t0) / (t1 - t0); };
    return {mix(c0.r, c1.r), mix(c0.g, c1.g), mix(c0.b, c1.b)};
  }
  return kKeys.back().second;
}

// Texture step 0 to 63 of a letter pixel: top to bottom, marbled across.
int texture(int x, int y) {
  const int base = (y - kLetterTop) * (kBodySteps - 1) / (kLetterBottom - kLetterTop);
  const int marble = triangle(3 * x + 5 * y + 4 * triangle(x + 2 * y, 17), 48) - 12;  // -12 to 12
  const int grain = static_cast<int>(noise(x, y, 7) % 3) - 1;
  return std::clamp(base + marble * 2 / 3 + grain, 0, kBodySteps - 1);
}

}  // namespace

TitlePicture make_title_picture() {
  TitlePicture p{};
  const auto at = [&](int x, int y) -> std::uint8_t& { return p[static_cast<std::size_t>(y * kWidth + x)]; };
  // Each pixel's ink once: the bevel, shadow and glow tests below look at up
  // to 49 neighbours of every pixel.
  std::array<bool, kWidth * kHeight> inked{};
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) inked[static_cast<std::size_t>(y * kWidth + x)] = ink(x, y);
  const auto inside = [&inked](int x, int y) {
    return x >= 0 && x < kWidth && y >= 0 && y < kHeight && inked[static_cast<std::size_t>(y * kWidth + x)];
  };
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t c = kGround;
      if (inside(x, y)) {
        const int t = texture(x, y);
        if (!inside(x - 1, y) || !inside(x, y - 1) || !inside(x - 1, y - 1))
          c = static_cast<std::uint8_t>(kLight + t / 4);
        else if (!inside(x + 1, y) || !inside(x, y + 1) || !inside(x + 1, y + 1))
          c = static_cast<std::uint8_t>(kDark + t / 4);
        else
          c = static_cast<std::uint8_t>(kBody + t);
      } else if (inside(x - 2, y - 2) || inside(x - 1, y - 2) || inside(x - 2, y - 1)) {
        c = static_cast<std::uint8_t>(kShadow + noise(x, y, 3) % 8);
      } else {
        bool near = false;
        for (int dy = -3; dy <= 3 && !near; ++dy)
          for (int dx = -3; dx <= 3 && !near; ++dx) near = inside(x + dx, y + dy);
        const std::uint32_t n = noise(x, y, 11);
        if (near)
          c = static_cast<std::uint8_t>(kGlow + n % 8);
        else if (n % 97 == 0)
          c = static_cast<std::uint8_t>(kStar + (n >> 8) % 8);
        else if (n % 5 == 0)
          c = static_cast<std::uint8_t>(kSpeckle + (n >> 8) % 7);
      }
      at(x, y) = c;
    }
  }
  return p;
}

TitleColours make_title_colours() {
  TitleColours c{};
  const auto set = [&](int i, int r, int g, int b) {
    const auto k = static_cast<std::size_t>(3 * i);
    c[k] = static_cast<std::uint8_t>(std::clamp(r, 0, 63));
    c[k + 1] = static_cast<std::uint8_t>(std::clamp(g, 0, 63));
    c[k + 2] = static_cast<std::uint8_t>(std::clamp(b, 0, 63));
  };
  set(kGround, 1, 7, 13);
  for (int i = 0; i < 7; ++i) set(kSpeckle + i, 1 + (i + 1) / 2, 8 + i, 14 + 3 * i / 2);
  for (int i = 0; i < 8; ++i) set(kStar + i, 12 + 4 * i, 18 + 4 * i, 30 + 4 * i);
  for (int i = 0; i < 8; ++i) set(kShadow + i, 0, 2 + i % 3, 5 + i % 4);
  for (int i = 0; i < 8; ++i) set(kGlow + i, 3 + i % 3, 6 + i % 2, 15 + i % 4);
  for (int t = 0; t < kBodySteps; ++t) {
    const Rgb b = body_colour(t);
    set(kBody + t, b.r, b.g, b.b);
  }
  for (int i = 0; i < 16; ++i) {
    const Rgb b = body_colour(4 * i + 2);
    set(kLight + i, b.r + 14, b.g + 14, b.b + 14);
    set(kDark + i, b.r * 5 / 9, b.g * 5 / 9, b.b * 5 / 9);
  }
  return c;
}

}  // namespace assets::pillar_title
