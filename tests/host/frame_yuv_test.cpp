// The frame-to-YUV conversion of the video gives the bytes of the canvas
// path it stands for: render_canvas() and then rgb_to_yuv420().
#include "host/frame_yuv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "host/video_recorder.h"
#include "host/y4m_writer.h"

namespace host {
namespace {

constexpr std::size_t kLuma = kCanvasWidth * kCanvasHeight;

std::vector<std::uint8_t> through_the_canvas_of(const Canvas& canvas) {
  std::vector<std::uint8_t> yuv(kLuma * 3 / 2);
  rgb_to_yuv420(canvas.rgb.data(), yuv.data(), yuv.data() + kLuma, yuv.data() + kLuma * 5 / 4);
  return yuv;
}

std::vector<std::uint8_t> through_the_canvas(const pc::FrameImage& frame) {
  Canvas canvas;
  render_canvas(frame, canvas);
  return through_the_canvas_of(canvas);
}

std::vector<std::uint8_t> straight(FrameToYuv& converter, const pc::FrameImage& frame) {
  std::vector<std::uint8_t> yuv(kLuma * 3 / 2, 0xA5);
  converter.convert(frame, yuv.data(), yuv.data() + kLuma, yuv.data() + kLuma * 5 / 4);
  return yuv;
}

// Random pixels, or runs of equal ones (as pictures have), with a random border.
pc::FrameImage random_frame(int w, int h, std::mt19937& random, bool runs) {
  pc::FrameImage f;
  f.width = w;
  f.height = h;
  f.rgb.resize(static_cast<std::size_t>(std::max(w, 0)) * std::max(h, 0) * 3);
  std::uint8_t colour[3] = {0, 0, 0};
  for (std::size_t i = 0; i < f.rgb.size(); i += 3) {
    if (!runs || random() % 7 == 0)
      for (std::uint8_t& c : colour) c = static_cast<std::uint8_t>(random());
    for (int k = 0; k < 3; ++k) f.rgb[i + k] = colour[k];
  }
  for (std::uint8_t& c : f.border) c = static_cast<std::uint8_t>(random());
  return f;
}

void expect_the_canvas_bytes_for_every_size() {
  struct Size {
    int w, h;
  };
  // The modes' own sizes, sizes that scale up, down and by odd steps, the
  // picture's size itself, one pixel, and frames with nothing to show.
  const Size sizes[] = {{320, 400},  {320, 200}, {640, 480}, {720, 400}, {360, 480}, {640, 400},
                        {320, 240},  {256, 480}, {320, 487}, {624, 468}, {625, 469}, {1, 1},
                        {1, 468},    {17, 5},    {1000, 3},  {2000, 1000}, {0, 0},   {320, 0}};
  std::mt19937 random(1234);
  FrameToYuv converter;  // one converter for all: its maps follow the size
  for (const Size& s : sizes) {
    for (bool runs : {false, true}) {
      SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + (runs ? " runs" : " noise"));
      pc::FrameImage f = random_frame(s.w, s.h, random, runs);
      EXPECT_EQ(straight(converter, f), through_the_canvas(f));
    }
  }
  // Lines that repeat the one above, as a double-scanned mode's do, in pairs,
  // in longer runs and all alike; and a pair broken by a single pixel.
  for (int run : {2, 3, 400}) {
    SCOPED_TRACE("lines repeated in runs of " + std::to_string(run));
    pc::FrameImage f = random_frame(320, 400, random, true);
    for (int y = 0; y < 400; ++y)
      std::copy_n(&f.rgb[(y / run * run) * 320 * 3], 320 * 3, &f.rgb[y * 320 * 3]);
    EXPECT_EQ(straight(converter, f), through_the_canvas(f));
    f.rgb[(201 * 320 + 319) * 3 + 1] ^= 1;
    EXPECT_EQ(straight(converter, f), through_the_canvas(f));
  }
  // Pixels missing for the size given: the border alone, both ways.
  pc::FrameImage short_of_pixels = random_frame(320, 200, random, false);
  short_of_pixels.rgb.resize(100);
  EXPECT_EQ(straight(converter, short_of_pixels), through_the_canvas(short_of_pixels));
}

// Both the vector loops (where the processor has them) and the plain ones.
TEST(FrameToYuv, GivesTheBytesOfTheCanvasPathForEverySize) {
  for (bool avx2 : {true, false}) {
    if (avx2 && !FrameToYuv::avx2_supported()) continue;
    SCOPED_TRACE(avx2 ? "AVX2" : "plain");
    FrameToYuv::use_avx2(avx2);
    expect_the_canvas_bytes_for_every_size();
  }
  FrameToYuv::use_avx2(true);
}

// The gather's runs against the plain copy, for maps that repeat, step,
// jump across a 16-byte window's edge, go back, and skip most of their input.
TEST(ByteGather, EveryRunCopiesWhatTheMapSays) {
  std::mt19937 random(7);
  std::vector<std::uint8_t> in(3000 + 16);
  for (std::uint8_t& b : in) b = static_cast<std::uint8_t>(random());
  auto map_of = [](int n, auto index) {
    std::vector<int> m(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) m[static_cast<std::size_t>(i)] = index(i);
    return m;
  };
  struct Case {
    const char* name;
    std::vector<int> map;
  };
  const Case cases[] = {
      {"one output", {5}},
      {"all the same input", map_of(40, [](int) { return 9; })},
      {"one to one", map_of(100, [](int i) { return i; })},
      {"steps of 15, 16 and 17", map_of(60, [](int i) { return i * (15 + i % 3); })},
      {"a jump of exactly 16 after a run", {0, 1, 2, 18, 18, 19, 34, 35}},
      {"back before a run's first input", {20, 21, 19, 30, 4, 4, 3}},
      {"256 pixels over the picture", map_of(kPictureWidth, [](int x) { return canvas_source_index(x, 256, kPictureWidth); })},
      {"720 pixels over the picture", map_of(kPictureWidth, [](int x) { return canvas_source_index(x, 720, kPictureWidth); })},
      {"3000 pixels over the blocks", map_of(kPictureWidth / 2, [](int k) { return canvas_source_index(2 * k, 3000, kPictureWidth); })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> want;
    for (int i : c.map) want.push_back(in[static_cast<std::size_t>(i)]);
    ByteGather gather;
    gather.assign(c.map);
    EXPECT_EQ(gather.size(), c.map.size());
    for (bool shuffled : {false, true}) {
      if (shuffled && !FrameToYuv::avx2_supported()) continue;
      std::vector<std::uint8_t> out(c.map.size() + 15, 0xEE);
      if (shuffled)
        gather.apply_shuffled(in.data(), out.data());
      else
        gather.apply_plain(in.data(), out.data());
      out.resize(c.map.size());
      EXPECT_EQ(out, want) << (shuffled ? "shuffled" : "plain");
    }
  }
}

// The whole-canvas loops against the one-value equations (with their clamps).
TEST(FrameToYuv, TheCanvasConversionFollowsTheEquationsOfOneValue) {
  std::mt19937 random(99);
  Canvas canvas;
  for (std::uint8_t& c : canvas.rgb) c = static_cast<std::uint8_t>(random());
  for (std::size_t i = 0; i < 3 * 1000; ++i) canvas.rgb[i] = (random() & 1) ? 255 : 0;  // extremes too
  std::vector<std::uint8_t> yuv = through_the_canvas_of(canvas);
  const std::uint8_t* p = canvas.rgb.data();
  for (std::size_t i = 0; i < kLuma; ++i) ASSERT_EQ(yuv[i], luma(p[3 * i], p[3 * i + 1], p[3 * i + 2])) << i;
  for (int y = 0; y < kCanvasHeight / 2; ++y) {
    for (int x = 0; x < kCanvasWidth / 2; ++x) {
      int sum[3] = {0, 0, 0};
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
          for (int k = 0; k < 3; ++k) sum[k] += p[((2 * y + dy) * kCanvasWidth + 2 * x + dx) * 3 + k];
      const std::size_t at = static_cast<std::size_t>(y) * (kCanvasWidth / 2) + x;
      ASSERT_EQ(yuv[kLuma + at], chroma_blue(sum[0], sum[1], sum[2])) << x << "," << y;
      ASSERT_EQ(yuv[kLuma * 5 / 4 + at], chroma_red(sum[0], sum[1], sum[2])) << x << "," << y;
    }
  }
}

TEST(FrameToYuv, TheExtremesOfEveryComponentStayInRange) {
  FrameToYuv converter;
  for (int colour : {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF}) {
    pc::FrameImage f;
    f.width = 2;
    f.height = 2;
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 3; ++k) f.rgb.push_back(static_cast<std::uint8_t>(colour >> (16 - 8 * k)));
    f.border[0] = static_cast<std::uint8_t>(~colour >> 16);
    f.border[1] = static_cast<std::uint8_t>(~colour >> 8);
    f.border[2] = static_cast<std::uint8_t>(~colour);
    EXPECT_EQ(straight(converter, f), through_the_canvas(f)) << std::hex << colour;
  }
}

TEST(VideoRecorder, FramesAreTheSamePictureWhateverTheirNumberAndTime) {
  pc::FrameImage a;
  a.width = 2;
  a.height = 1;
  a.rgb = {1, 2, 3, 4, 5, 6};
  pc::FrameImage b = a;
  b.number = 7;
  b.display_time = 123;
  b.start_address = 0x40;
  EXPECT_TRUE(same_picture(a, b));
  b.rgb[5] = 7;
  EXPECT_FALSE(same_picture(a, b));
  b = a;
  b.border[2] = 1;
  EXPECT_FALSE(same_picture(a, b));
  b = a;
  b.width = 1;
  b.height = 2;
  EXPECT_FALSE(same_picture(a, b));
}

}  // namespace
}  // namespace host
