/*
 * Checks how a frame is scaled into the picture area of a bordered canvas, and how that canvas is
 * then placed in a window. The column and row mapping is tested by itself first and then serves as
 * the reference for rendered pixels, so a fault in it shows up in its own tests. Frames carry
 * their coordinates as colours, which lets a canvas pixel be traced back to its source.
 */
#include "host/canvas.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// A frame whose pixel (x, y) is (x, y, 77) (low bytes), so any canvas pixel
// says which source pixel it came from.
pc::FrameImage coordinate_frame(int w, int h) {
  pc::FrameImage f;
  f.width = w;
  f.height = h;
  // Three bytes a pixel, row after row; widening first keeps the product out of int arithmetic.
  f.rgb.resize(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &f.rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      // Differs from the border's blue of 3, so picture and border stay distinct even at source
      // pixel (1, 2), where red and green agree.
      p[2] = 77;
    }
  f.border[0] = 1;
  f.border[1] = 2;
  f.border[2] = 3;
  return f;
}

// Points at a pixel's red byte, with green and blue after it; x and y must lie within the canvas.
const std::uint8_t* at(const Canvas& c, int x, int y) { return &c.rgb[(static_cast<std::size_t>(y) * kCanvasWidth + x) * 3]; }

TEST(Canvas, TheMappingCoversEverySourcePixelInOrder) {
  // Widths and heights of the modes the programs use, and extremes.
  for (int source : {1, 2, 256, 320, 400, 480, 487, 624, 640, 720, 1000}) {
    for (int picture : {kPictureWidth, kPictureHeight}) {
      int previous = -1;
      for (int x = 0; x < picture; ++x) {
        int s = canvas_source_index(x, source, picture);
        ASSERT_GE(s, previous) << source << " onto " << picture;
        // When enlarging, steps of at most 1 leave no source pixel out. When shrinking, the limit
        // is the ratio rounded up: 720 onto 624 allows 1343 / 624 = 2.
        ASSERT_LE(s - previous, source > picture ? (source + picture - 1) / picture : 1);
        previous = s;
      }
      // Both ends lose the same margin: 1000 onto 468 gives 1000 / 936 = 1, so the indices run
      // from 1 to 998.
      EXPECT_EQ(canvas_source_index(0, source, picture), source / (2 * picture));
      EXPECT_EQ(previous, source - 1 - source / (2 * picture)) << source << " onto " << picture;
    }
  }
}

// The expected values equal (2x + 1) * source / (2 * picture) rounded down: for 400 onto 468, x =
// 233 gives 186800 / 936 = 199.
TEST(Canvas, SamplesFromPixelCentres) {
  struct Case {
    int x, source, picture, expected;
  };
  const Case cases[] = {
      {0, 320, 624, 0},   {1, 320, 624, 0},   {2, 320, 624, 1},   {623, 320, 624, 319},
      {0, 400, 468, 0},   {467, 400, 468, 399}, {233, 400, 468, 199}, {234, 400, 468, 200},
      {0, 720, 624, 0},   {623, 720, 624, 719}, {312, 256, 624, 128},
  };
  for (const Case& c : cases)
    EXPECT_EQ(canvas_source_index(c.x, c.source, c.picture), c.expected) << c.x << " of " << c.source;
}

TEST(Canvas, PictureFillsTheInnerRectangleWithTheBorderAround) {
  for (auto [w, h] : {std::pair{320, 400}, {256, 480}, {320, 487}, {720, 400}}) {
    pc::FrameImage f = coordinate_frame(w, h);
    Canvas c;
    render_canvas(f, c);
    for (int y = 0; y < kCanvasHeight; ++y)
      for (int x = 0; x < kCanvasWidth; ++x) {
        const std::uint8_t* p = at(c, x, y);
        bool inside = x >= kBorderX && x < kBorderX + kPictureWidth && y >= kBorderY && y < kBorderY + kPictureHeight;
        if (!inside) {
          ASSERT_EQ(p[0] * 65536 + p[1] * 256 + p[2], 0x010203) << w << "x" << h << " at " << x << "," << y;
          continue;
        }
        int sx = canvas_source_index(x - kBorderX, w, kPictureWidth);
        int sy = canvas_source_index(y - kBorderY, h, kPictureHeight);
        // The frame holds only low bytes, so the index is cut the same way: column 719 reads as
        // 207.
        ASSERT_EQ(p[0], static_cast<std::uint8_t>(sx)) << w << "x" << h << " at " << x << "," << y;
        ASSERT_EQ(p[1], static_cast<std::uint8_t>(sy)) << w << "x" << h << " at " << x << "," << y;
        ASSERT_EQ(p[2], 77);
      }
  }
}

TEST(Canvas, AFrameWithoutPixelsShowsOnlyItsBorder) {
  pc::FrameImage empty = coordinate_frame(320, 200);
  empty.rgb.resize(10);  // fewer bytes than its size claims
  pc::FrameImage none;
  none.border[0] = 9;
  for (const pc::FrameImage* f : {&empty, &none}) {
    Canvas c;
    render_canvas(*f, c);
    // This point lies inside the picture and (0, 0) in the border; both must show the border's
    // red, 1 for the first frame and 9 for the second.
    EXPECT_EQ(at(c, 320, 240)[0], f->border[0]);
    EXPECT_EQ(at(c, 0, 0)[0], f->border[0]);
  }
}

TEST(Canvas, LetterboxKeepsFourToThreeCentredInAnyWindow) {
  struct Case {
    int w, h;
    Rect r;
  };
  // Halves and fractions round down: 641 wide leaves 1 / 2 = 0 at the left, and 3x1000 gets a
  // height of 9 / 4 = 2 at y = 998 / 2 = 499.
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},      {1280, 960, {0, 0, 1280, 960}},  {1920, 1080, {240, 0, 1440, 1080}},
      {800, 800, {0, 100, 800, 600}},    {641, 480, {0, 0, 640, 480}},    {1, 1, {0, 0, 1, 0}},
      {3, 1000, {0, 499, 3, 2}},
  };
  for (const Case& c : cases) EXPECT_TRUE(letterbox(c.w, c.h) == c.r) << c.w << "x" << c.h;
}

TEST(Canvas, TheWindowShowsTheCanvasAtWholeMultiplesWhereOneFits) {
  struct Case {
    int w, h;
    Rect canvas, picture;
  };
  // 1920x1080 fits the canvas twice, so the border doubles to 16 and 12 and the picture starts at
  // 320 + 16, 60 + 12. At 600x100 the canvas is 133 wide, its side border 8 * 133 / 640 = 1, and
  // the picture takes what is left, 133 - 2 = 131.
  const Case cases[] = {
      // The window as it opens, and at twice that size.
      {640, 480, {0, 0, 640, 480}, {8, 6, 624, 468}},
      {1280, 960, {0, 0, 1280, 960}, {16, 12, 1248, 936}},
      // Full screen on common desktops: the largest whole multiple, centred.
      {1920, 1080, {320, 60, 1280, 960}, {336, 72, 1248, 936}},
      {1024, 768, {192, 144, 640, 480}, {200, 150, 624, 468}},
      {2560, 1440, {320, 0, 1920, 1440}, {344, 18, 1872, 1404}},
      // Between multiples: the smaller one, never a blurred in-between size.
      {1279, 959, {319, 239, 640, 480}, {327, 245, 624, 468}},
      // Smaller than the canvas: 4:3 letterboxed, the border scaled with it.
      {320, 240, {0, 0, 320, 240}, {4, 3, 312, 234}},
      {600, 100, {233, 0, 133, 100}, {234, 1, 131, 98}},
  };
  for (const Case& c : cases) {
    WindowLayout l = window_layout(c.w, c.h);
    EXPECT_TRUE(l.canvas == c.canvas) << c.w << "x" << c.h << ": " << l.canvas.x << "," << l.canvas.y << " "
                                      << l.canvas.w << "x" << l.canvas.h;
    EXPECT_TRUE(l.picture == c.picture) << c.w << "x" << c.h << ": " << l.picture.x << "," << l.picture.y << " "
                                        << l.picture.w << "x" << l.picture.h;
  }
}

}  // namespace
}  // namespace host
