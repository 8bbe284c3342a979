/*
 * Checks four animations of the cube's face textures, each a small state advanced by one call per
 * frame. The lens and the scroller draw into the texture sheet itself, so their tests work on a
 * private copy and compare it with the stored art. The rotating and zooming windows leave the
 * pixels alone and move only the texture corners of a FaceRecord. The tests run long enough to
 * pass each animation's wrap or reversal, where an off-by-one in the order of advancing and
 * drawing would show.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "assets/pictures/window_cube/scroll_font.h"
#include "assets/pictures/window_cube/scroll_text.h"
#include "assets/pictures/window_cube/texture_sheet.h"
#include "parts/showone/window_cube/magnifying_lens.h"
#include "parts/showone/window_cube/sine_scroller.h"
#include "parts/showone/window_cube/texture_windows.h"

namespace {

using namespace window_cube;

// Each caller gets a fresh copy on the heap, since the steps change the sheet in place and the
// stored art must remain the reference.
std::unique_ptr<Sheet> stored_sheet() {
  auto s = std::make_unique<Sheet>();
  const auto& art = window_cube_art::texture_sheet();
  std::copy(art.begin(), art.end(), s->begin());
  return s;
}

std::uint8_t at(const Sheet& s, int u, int v) { return s[static_cast<std::size_t>(256 * v + u)]; }

TEST(MagnifyingLens, PathAndSweep) {
  auto sheet = stored_sheet();
  LensState lens;
  std::vector<std::pair<int, int>> drawn;  // (column, row) of each step
  for (int i = 0; i < 300; ++i) {
    // x is read before the step, which draws there and then moves on; the path position is read
    // afterwards, because the step advances it before drawing.
    const int x = lens.x;
    step_lens(*sheet, lens);
    drawn.emplace_back(x, lens_path[lens.path_position] / 256);
  }
  EXPECT_EQ(drawn[0], (std::pair<int, int>{5, 73}));  // entry 1 first
  EXPECT_EQ(drawn[87].second, 76);                      // the step after entry 87: entry 0
  EXPECT_EQ(drawn[88].second, 73);
  // Columns 5, 6, ..., 69, 68, ..., 5, 6, ...: a period of 128 with 69 and 5 once each.
  for (int i = 0; i < 300; ++i) {
    // Phase 64 gives the turning point 69, phase 65 gives 133 - 65 = 68, and phase 127 gives 6,
    // just before the return to 5.
    const int phase = i % 128;
    const int expected = phase <= 64 ? 5 + phase : 133 - phase;
    ASSERT_EQ(drawn[static_cast<std::size_t>(i)].first, expected) << i;
  }
}

TEST(MagnifyingLens, RestoresTheRingAndStaysInsideItsArea) {
  auto sheet = stored_sheet();
  const auto& clean = window_cube_art::texture_sheet();
  LensState lens;
  for (int i = 0; i < 1964; ++i) {
    const int x = lens.x;
    step_lens(*sheet, lens);
    const int row = lens_path[lens.path_position] / 256;
    // All steps run, but only every 97th is compared. 97 shares no factor with the 128-step sweep
    // or the 88-entry path, so the samples land on varied positions.
    if (i % 97 != 0) continue;
    // Outside radius 20 the block shows the clean picture.
    for (int r = 0; r < 49; ++r)
      for (int c = 0; c < 50; ++c)
        if ((r - 25) * (r - 25) + (c - 25) * (c - 25) >= 400) {
          ASSERT_EQ(at(*sheet, x + c, row + r), clean[static_cast<std::size_t>(256 * (row + r) + x + c)]) << i;
        }
  }
  // The lens never reaches column 119 or row 125, nor the right half it reads.
  for (int v = 0; v < 192; ++v)
    for (int u = 0; u < 256; ++u)
      if (u >= 119 || v >= 125) {
        // The rightmost block starts at column 69 and is 50 wide, so it ends at column 118.
        // Checking after the whole run also catches a stray write from an earlier step, unless
        // something restored it.
        ASSERT_EQ(at(*sheet, u, v), clean[static_cast<std::size_t>(256 * v + u)]) << u << "," << v;
      }
}

struct Scroller {
  std::unique_ptr<Sheet> sheet = stored_sheet();
  ScrollerState state;
  ScrollSource source{window_cube_art::scroll_font(), window_cube_art::scroll_text()};
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) step_scroller(*sheet, state, source);
  }
  // The scroll buffer has rows of 64 bytes; a glyph is 15 rows of 30 bytes, hence 450 bytes in the
  // font.
  std::uint8_t buffer(int r, int c) const { return state.buffer[static_cast<std::size_t>(64 * r + c)]; }
  std::uint8_t glyph(std::uint16_t offset, int r, int c) const {
    return source.font[std::size_t{offset} + static_cast<std::size_t>(30 * r + c)];
  }
};

TEST(SineScroller, FeedsEachGlyphOverThirtyStepsFromEntryOne) {
  Scroller s;
  s.step();
  const std::uint16_t first = s.source.text[1];
  EXPECT_EQ(s.state.text_position, 1);
  for (int r = 0; r < 15; ++r) ASSERT_EQ(s.buffer(r, 63), s.glyph(first, r, 0)) << r;
  EXPECT_EQ(s.buffer(0, 62), kScrollStartColour);
  s.step(29);  // column 29 of the first glyph
  for (int r = 0; r < 15; ++r) ASSERT_EQ(s.buffer(r, 63), s.glyph(first, r, 29)) << r;
  // Each step shifts the buffer left by one column and feeds the new one at 63, so after 29 more
  // steps the glyph's column 0 is at 63 - 29 = 34.
  for (int r = 0; r < 15; ++r) ASSERT_EQ(s.buffer(r, 34), s.glyph(first, r, 0)) << r;
  s.step();
  EXPECT_EQ(s.state.text_position, 2);
  // The buffer goes to the sheet along the wave; nothing else of the sheet changes.
  const auto& clean = window_cube_art::texture_sheet();
  for (int v = 0; v < 192; ++v)
    for (int u = 0; u < 256; ++u)
      if (u > 63 || v < 142 || v > 166) {
        ASSERT_EQ(at(*s.sheet, u, v), clean[static_cast<std::size_t>(256 * v + u)]);
      }
  // Buffer row r of column c lands on sheet row 140 + r + kScrollWaveRows[c]. With 15 rows, the
  // band 142 to 166 leaves room for wave values from 2 to 12.
  EXPECT_EQ(at(*s.sheet, 63, 140 + 0 + kScrollWaveRows[63]), s.buffer(0, 63));
}

TEST(SineScroller, MarkerRestartsTheTextAfterABlankGlyph) {
  Scroller s;
  s.step(57 * 30);  // entries 1 to 57
  EXPECT_EQ(s.state.text_position, 57);
  s.step();         // meets the marker
  EXPECT_EQ(s.state.text_position, 0);
  EXPECT_EQ(s.state.glyph_offset, kBlankGlyphOffset);
  // The step that met the marker already showed the blank's first column, so 29 more finish it and
  // the next one starts entry 1.
  s.step(29);
  s.step();         // 30 steps later: entry 1 again
  EXPECT_EQ(s.state.text_position, 1);
  EXPECT_EQ(s.state.glyph_offset, s.source.text[1]);
  // A text without a marker ends at its last entry the same way.
  Scroller cut;
  const std::uint16_t three[] = {0, 450, 900};
  cut.source.text = three;
  // Entries 1 and 2 take 60 steps; the 61st runs off the end and restarts.
  cut.step(2 * 30 + 1);
  EXPECT_EQ(cut.state.text_position, 0);
}

TEST(SineScroller, TheTextIsInTheFontAndEntryZeroIsNeverShown) {
  const auto& text = window_cube_art::scroll_text();
  for (std::size_t i = 0; i < 58; ++i) {
    // Entries are byte offsets of whole glyphs, with 30 glyphs in the font. The marker 0x00FF is
    // 255, not a multiple of 450, so it can't be mistaken for one.
    ASSERT_EQ(text[i] % 450, 0) << i;
    ASSERT_LT(text[i] / 450, 30) << i;
  }
  EXPECT_EQ(text[58], 0x00FF);
  EXPECT_EQ(text[59], 0x00FF);
  // The blank glyph is ground colour throughout.
  const auto& font = window_cube_art::scroll_font();
  for (int i = 0; i < 450; ++i) ASSERT_EQ(font[static_cast<std::size_t>(29 * 450 + i)], 12);
}

TEST(RotatingWindow, TurnsAboutTheStarCentre) {
  // At angle 0 the window would be the upright square (32, 32) to (96, 96).
  EXPECT_EQ(rotate_window_corner(0, -32, 32), (TexturePoint{32, 32}));
  EXPECT_EQ(rotate_window_corner(0, 32, -32), (TexturePoint{96, 96}));
  RotatingWindowState s;
  FaceRecord face;
  step_rotating_window(s, face);
  EXPECT_EQ(s.angle, 1);  // the first step uses angle 1
  EXPECT_EQ(face.texture_corners[0], rotate_window_corner(1, -32, 32));
  for (int i = 1; i < 256; ++i) {
    step_rotating_window(s, face);
    for (const TexturePoint& t : face.texture_corners) {
      // A corner lies 32 * sqrt(2) = 45.3 texels from the centre at every angle, so 46 leaves room
      // for rounding.
      ASSERT_LE(std::abs(t.u - 64), 46) << i;
      ASSERT_LE(std::abs(t.v - 64), 46) << i;
    }
  }
  EXPECT_EQ(s.angle, 0);  // wrapped from 255
  EXPECT_EQ(face.texture_corners[0], (TexturePoint{32, 32}));
}

TEST(ZoomWindow, ShrinksTwentyStepsThenGrowsBack) {
  FaceRecord face;
  face.texture_corners = {{{64, 128}, {127, 128}, {127, 191}, {64, 191}}};
  const auto start = face.texture_corners;
  ZoomState s;
  // The state holds just a direction and a count; the corners live in the face and move one texel
  // per step, so the same face must be passed each time. Twenty steps take 64 to 84 and 127 to
  // 107.
  for (int i = 0; i < 19; ++i) step_zoom_window(s, face);
  EXPECT_EQ(s.step, -1);
  step_zoom_window(s, face);  // the 20th step moves, then reverses
  EXPECT_EQ(face.texture_corners, (std::array<TexturePoint, 4>{{{84, 148}, {107, 148}, {107, 171}, {84, 171}}}));
  EXPECT_EQ(s.step, 1);
  EXPECT_EQ(s.count, 0);
  for (int i = 0; i < 20; ++i) step_zoom_window(s, face);
  EXPECT_EQ(face.texture_corners, start);
  EXPECT_EQ(s.step, -1);
}

}  // namespace
