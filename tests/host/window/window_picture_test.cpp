/*
 * Draws generated frames into plain memory buffers and checks each pixel against a slow
 * calculation made from the window layout and the canvas's source index. Reading back is compared
 * with the headless canvas, or with that same calculation for a larger window. One test sends a
 * run of frames through a single picture and buffer, so each draw depends on what the one before
 * left there. It checks both the final pixels and that the reported rectangles cover every change.
 */
#include "host/window/window_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/canvas.h"
#include "tests/host/image_compare.h"

namespace host {
namespace {

// A frame of w x h pixels, every pixel its own colour from `seed`, each line
// named `seed * 10000 + line + 1`.
pc::FrameImage patterned_frame(int w, int h, int seed, std::uint8_t border_red = 40) {
  pc::FrameImage f;
  f.width = w;
  f.height = h;
  f.rgb.resize(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &f.rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      // The seed shifts all three channels, so frames of seeds 1 and 2 differ at every pixel: red
      // at x = 0 is 1 in one and 2 in the other. The casts wrap at 256.
      p[0] = static_cast<std::uint8_t>(x * 7 + seed);
      p[1] = static_cast<std::uint8_t>(y * 5 + seed * 3);
      p[2] = static_cast<std::uint8_t>((x ^ y) + seed * 11);
    }
  // The border does not depend on the seed, so changing seeds alone leaves the border colour as it
  // was.
  f.border[0] = border_red;
  f.border[1] = 20;
  f.border[2] = 200;
  f.line_ids.resize(static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) f.line_ids[static_cast<std::size_t>(y)] = static_cast<std::uint64_t>(seed) * 10000 + y + 1;
  return f;
}

// A target's pixels, with `pad` bytes past each row that must stay as they are.
struct Buffer {
  Buffer(int w, int h, int pad, int r_shift, int g_shift, int b_shift, std::uint32_t fill)
      : bytes(static_cast<std::size_t>(w * 4 + pad) * h, 0xA5) {
    // The target points into this object's own bytes, so a copied Buffer would still draw into the
    // original's storage.
    target = PixelTarget{bytes.data(), w, h, w * 4 + pad, r_shift, g_shift, b_shift, fill};
  }
  std::uint32_t at(int x, int y) const {
    std::uint32_t v;
    // Reads the pixel as a native 32-bit value, the form the channel shifts apply to, without
    // needing an aligned pointer.
    std::memcpy(&v, &bytes[static_cast<std::size_t>(y) * target.pitch + x * 4], 4);
    return v;
  }
  std::vector<std::uint8_t> bytes;
  PixelTarget target;
};

// What the window shows at (x, y), worked out pixel by pixel.
std::uint32_t expected_pixel(const pc::FrameImage& f, const PixelTarget& t, const WindowLayout& layout, int x, int y) {
  // With shifts 16, 8, 0 and fill 0xFF000000, the border 40, 20, 200 becomes 0xFF2814C8.
  auto value = [&](const std::uint8_t* rgb) {
    return static_cast<std::uint32_t>(rgb[0]) << t.r_shift | static_cast<std::uint32_t>(rgb[1]) << t.g_shift |
           static_cast<std::uint32_t>(rgb[2]) << t.b_shift | t.fill;
  };
  const Rect& c = layout.canvas;
  const Rect& p = layout.picture;
  const std::uint8_t black[3] = {0, 0, 0};
  if (x < c.x || x >= c.x + c.w || y < c.y || y >= c.y + c.h) return value(black);
  // A frame without pixels shows border over the whole canvas. This has to be settled before the
  // source index is worked out, since there is then no pixel to look up.
  if (f.width <= 0 || f.height <= 0 || x < p.x || x >= p.x + p.w || y < p.y || y >= p.y + p.h) return value(f.border);
  const int sx = canvas_source_index(x - p.x, f.width, p.w), sy = canvas_source_index(y - p.y, f.height, p.h);
  return value(&f.rgb[(static_cast<std::size_t>(sy) * f.width + sx) * 3]);
}

// The first pixel where the buffer does not show `f`, or "".
std::string difference(const Buffer& b, const pc::FrameImage& f) {
  const WindowLayout layout = window_layout(b.target.width, b.target.height);
  for (int y = 0; y < b.target.height; ++y) {
    for (int x = 0; x < b.target.width; ++x)
      if (const std::uint32_t want = expected_pixel(f, b.target, layout, x, y); b.at(x, y) != want)
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " + std::to_string(b.at(x, y)) +
               ", not " + std::to_string(want);
    // Bytes from the end of the pixels up to the pitch must keep their first value, which catches
    // a row written too far.
    for (int i = b.target.width * 4; i < b.target.pitch; ++i)
      if (b.bytes[static_cast<std::size_t>(y) * b.target.pitch + i] != 0xA5) return "padding of row " + std::to_string(y);
  }
  return "";
}

// Right and bottom edges are exclusive: a rectangle at x = 0 with w = 640 holds pixel 639 but not
// 640.
bool inside(const std::vector<Rect>& rects, int x, int y) {
  for (const Rect& r : rects)
    if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
  return false;
}

struct Order {
  int r, g, b;
  std::uint32_t fill;
};
// In each order the fill covers the one byte the three shifts leave free: the top byte in the
// first two, the low byte in the third.
constexpr Order kOrders[] = {{16, 8, 0, 0xFF000000u}, {0, 8, 16, 0xFF000000u}, {24, 16, 8, 0x000000FFu}};

TEST(WindowPicture, DrawsEachFrameSizeOnEachWindowSizeAsTheCanvasPlacesIt) {
  const std::pair<int, int> frames[] = {{320, 400}, {320, 200}, {640, 480}, {360, 480}, {720, 400}, {1, 1}};
  const std::pair<int, int> windows[] = {{640, 480}, {1280, 960}, {1280, 1024}, {800, 600}, {500, 300}, {641, 481}};
  for (auto [fw, fh] : frames)
    for (auto [ww, wh] : windows)
      for (const Order& o : kOrders) {
        SCOPED_TRACE(std::to_string(fw) + "x" + std::to_string(fh) + " on " + std::to_string(ww) + "x" +
                     std::to_string(wh) + ", red at bit " + std::to_string(o.r));
        Buffer b(ww, wh, 12, o.r, o.g, o.b, o.fill);
        WindowPicture picture;
        const pc::FrameImage f = patterned_frame(fw, fh, 1);
        // The picture is new for each combination, so this is its first draw and must report the
        // whole window as one rectangle, bars and border included.
        const std::vector<Rect>& rects = picture.draw(f, b.target, false);
        EXPECT_EQ(rects, std::vector<Rect>{(Rect{0, 0, ww, wh})});
        EXPECT_EQ(difference(b, f), "");
      }
}

TEST(WindowPicture, ReadsBackAt640x480ExactlyTheHeadlessCanvas) {
  for (auto [fw, fh] : {std::pair{320, 400}, {640, 350}, {720, 400}, {0, 0}})
    for (const Order& o : kOrders) {
      SCOPED_TRACE(std::to_string(fw) + "x" + std::to_string(fh));
      const pc::FrameImage f = patterned_frame(fw, fh, 3);
      Buffer b(kCanvasWidth, kCanvasHeight, 0, o.r, o.g, o.b, o.fill);
      WindowPicture picture;
      std::vector<std::uint8_t> rgb;
      int w = 0, h = 0;
      // Before the first draw there is nothing to read back, and the call must say so.
      EXPECT_FALSE(picture.read_canvas(rgb, w, h));
      picture.draw(f, b.target, false);
      ASSERT_TRUE(picture.read_canvas(rgb, w, h));
      ASSERT_EQ(w, kCanvasWidth);
      ASSERT_EQ(h, kCanvasHeight);
      Canvas canvas;
      render_canvas(f, canvas);
      // The read-back has to undo each channel order, since the headless canvas is always compared
      // as r, g, b bytes.
      EXPECT_EQ(host_test::compare_images(rgb, canvas.rgb, kCanvasWidth), "");
    }
}

TEST(WindowPicture, ReadsBackOnlyTheCanvasRectangleOfALargerWindow) {
  const pc::FrameImage f = patterned_frame(320, 200, 5);
  Buffer b(1300, 1000, 0, 16, 8, 0, 0xFF000000u);
  WindowPicture picture;
  picture.draw(f, b.target, false);
  std::vector<std::uint8_t> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(picture.read_canvas(rgb, w, h));
  ASSERT_EQ(w, 1280);
  ASSERT_EQ(h, 960);
  const WindowLayout layout = window_layout(1300, 1000);
  const Rect& c = layout.canvas;
  for (int y = 0; y < h; y += 7)
    for (int x = 0; x < w; x += 5) {
      // Read-back coordinates start at the canvas corner, so the canvas offset is added to find
      // the same pixel in the window. The steps of 7 and 5 check a sample of the pixels.
      const std::uint32_t v = expected_pixel(f, b.target, layout, c.x + x, c.y + y);
      const std::uint8_t* got = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      ASSERT_EQ(got[0], static_cast<std::uint8_t>(v >> 16)) << x << "," << y;
      ASSERT_EQ(got[1], static_cast<std::uint8_t>(v >> 8)) << x << "," << y;
      ASSERT_EQ(got[2], static_cast<std::uint8_t>(v)) << x << "," << y;
    }
}

// Each step's frame follows the one before; after it the target must show it
// exactly, and every pixel that changed must lie in a rectangle reported.
struct Step {
  std::string what;
  pc::FrameImage frame;
  // Passed to draw as its last argument.
  bool everything = false;
  bool expect_nothing_sent = false;
};

// The order of the steps matters: each is meant as a particular change from the one just before
// it, so inserting or moving a step changes what its neighbours test.
std::vector<Step> a_run_of_frames() {
  std::vector<Step> steps;
  steps.push_back({"first frame", patterned_frame(320, 400, 1)});
  {
    pc::FrameImage f = patterned_frame(320, 400, 1);
    steps.push_back({"same lines", f, false, true});
  }
  {
    // Lines 101..139 drawn anew, the rest kept.
    pc::FrameImage f = patterned_frame(320, 400, 1);
    const pc::FrameImage band = patterned_frame(320, 400, 2);
    for (int y = 101; y < 140; ++y) {
      std::memcpy(&f.rgb[static_cast<std::size_t>(y) * 960], &band.rgb[static_cast<std::size_t>(y) * 960], 960);
      f.line_ids[static_cast<std::size_t>(y)] = band.line_ids[static_cast<std::size_t>(y)];
    }
    steps.push_back({"a band of lines", f});
    // Every third line: more pieces than are sent one by one.
    for (int y = 0; y < 400; y += 3) {
      // Byte 5 is the blue of pixel 1, and flipping all its bits always changes it. This touches
      // 134 separate lines, far more than the 32 rectangles the test allows.
      f.rgb[static_cast<std::size_t>(y) * 960 + 5] ^= 0xFF;
      f.line_ids[static_cast<std::size_t>(y)] += 500000;
    }
    steps.push_back({"every third line", f});
    // Every line keeps its name here, so the change can only be found by comparing the border
    // itself.
    f.border[1] = 99;
    steps.push_back({"the border colour", f});
    pc::FrameImage unnamed = f;
    // Without names the change must be found some other way; it is one bit in the blue of pixel 25
    // on the first line.
    unnamed.line_ids.clear();
    unnamed.rgb[77] ^= 0x10;
    steps.push_back({"lines without names", unnamed});
  }
  {
    // Each line shown twice, both of one name, as a double scan gives them;
    // then lines that become a copy of the line above, which keeps its name.
    pc::FrameImage f = patterned_frame(320, 400, 7);
    for (int y = 1; y < 400; y += 2) {
      std::memcpy(&f.rgb[static_cast<std::size_t>(y) * 960], &f.rgb[static_cast<std::size_t>(y - 1) * 960], 960);
      f.line_ids[static_cast<std::size_t>(y)] = f.line_ids[static_cast<std::size_t>(y) - 1];
    }
    steps.push_back({"a double scan", f});
    for (int y : {52, 53, 200, 399}) {
      std::memcpy(&f.rgb[static_cast<std::size_t>(y) * 960], &f.rgb[static_cast<std::size_t>(y - 1) * 960], 960);
      f.line_ids[static_cast<std::size_t>(y)] = f.line_ids[static_cast<std::size_t>(y) - 1];
    }
    steps.push_back({"lines now as the line above", f});
  }
  steps.push_back({"another size", patterned_frame(640, 350, 4)});
  {
    pc::FrameImage blank = patterned_frame(640, 350, 4);
    blank.width = blank.height = 0;
    blank.rgb.clear();
    blank.line_ids.clear();
    steps.push_back({"no picture", blank});
  }
  // The names match those from before the blank frame, but border now covers those pixels, so they
  // must be drawn again.
  steps.push_back({"a picture again, its lines as before", patterned_frame(640, 350, 4)});
  steps.push_back({"everything", patterned_frame(640, 350, 4), true});
  return steps;
}

TEST(WindowPicture, AFrameDrawsAndReportsWhatDiffersFromTheFrameBefore) {
  for (auto [ww, wh] : {std::pair{640, 480}, {1280, 960}, {700, 500}}) {
    Buffer b(ww, wh, 4, 16, 8, 0, 0xFF000000u);
    WindowPicture picture;
    for (const Step& step : a_run_of_frames()) {
      SCOPED_TRACE(step.what + " on " + std::to_string(ww) + "x" + std::to_string(wh));
      // Taken before drawing, as the only record of what the target held after the previous step.
      const std::vector<std::uint8_t> before = b.bytes;
      const std::vector<Rect> rects = picture.draw(step.frame, b.target, step.everything);
      EXPECT_EQ(difference(b, step.frame), "");
      if (step.expect_nothing_sent) {
        EXPECT_TRUE(rects.empty());
      }
      EXPECT_LE(rects.size(), 32u);
      for (int y = 0; y < wh; ++y)
        for (int x = 0; x < ww; ++x) {
          const std::size_t at = static_cast<std::size_t>(y) * b.target.pitch + x * 4;
          // The check goes one way: a rectangle may cover pixels that did not change, but a
          // changed pixel outside them all fails.
          if (std::memcmp(&before[at], &b.bytes[at], 4) != 0 && !inside(rects, x, y))
            FAIL() << "pixel " << x << "," << y << " changed outside the rectangles reported";
        }
    }
  }
}

TEST(WindowPicture, ANewTargetOrForgottenPixelsAreDrawnInFull) {
  const pc::FrameImage f = patterned_frame(320, 200, 6);
  Buffer first(640, 480, 0, 16, 8, 0, 0xFF000000u);
  Buffer second(960, 720, 0, 16, 8, 0, 0xFF000000u);
  WindowPicture picture;
  picture.draw(f, first.target, false);
  // The window was resized: its new pixels know nothing.
  EXPECT_EQ(picture.draw(f, second.target, false), std::vector<Rect>{(Rect{0, 0, 960, 720})});
  EXPECT_EQ(difference(second, f), "");
  // The same pixels, overwritten from outside.
  std::fill(second.bytes.begin(), second.bytes.end(), 0x33);
  // The frame and target are the same as in the last draw, so only this call tells the picture
  // that its earlier pixels are gone.
  picture.forget();
  EXPECT_EQ(picture.draw(f, second.target, false), std::vector<Rect>{(Rect{0, 0, 960, 720})});
  EXPECT_EQ(difference(second, f), "");
}

}  // namespace
}  // namespace host
