// The frame-to-YUV conversion of the video gives the bytes of the canvas
// path it stands for: render_canvas() and then rgb_to_yuv420().
#include "host/outputs/frame_yuv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "host/outputs/video_recorder.h"
#include "host/outputs/y4m_writer.h"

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

// Frames in a row, converted over the planes the one before left: lines
// named as in the frame before are left as they are, the rest is written,
// and each result is what a fresh canvas gives.
TEST(FrameToYuv, OverTheLastConversionWritesWhatChangedAndGivesTheSameBytes) {
  std::mt19937 random(4321);
  std::uint64_t next_id = 1;
  auto named = [&](pc::FrameImage f) {
    f.line_ids.resize(static_cast<std::size_t>(f.height));
    for (std::size_t y = 0; y < f.line_ids.size(); ++y) f.line_ids[y] = next_id++;
    return f;
  };
  // A line of new bytes and a new name.
  auto renew_line = [&](pc::FrameImage& f, int y) {
    for (int i = 0; i < f.width * 3; ++i) f.rgb[static_cast<std::size_t>(y * f.width * 3 + i)] = static_cast<std::uint8_t>(random());
    f.line_ids[static_cast<std::size_t>(y)] = next_id++;
  };
  // Double-scanned: each odd line the even one above, by bytes and name.
  auto double_scanned = [&](pc::FrameImage f) {
    for (int y = 1; y < f.height; y += 2) {
      std::copy_n(&f.rgb[static_cast<std::size_t>((y - 1) * f.width * 3)], f.width * 3, &f.rgb[static_cast<std::size_t>(y * f.width * 3)]);
      f.line_ids[static_cast<std::size_t>(y)] = f.line_ids[static_cast<std::size_t>(y) - 1];
    }
    return f;
  };
  struct Step {
    const char* what;
    std::function<void(pc::FrameImage&)> change;
  };
  const Step steps[] = {
      {"the first frame", [&](pc::FrameImage& f) { f = named(random_frame(256, 480, random, true)); }},
      {"nothing changed", [](pc::FrameImage&) {}},
      {"one line", [&](pc::FrameImage& f) { renew_line(f, 100); }},
      {"the first and the last line", [&](pc::FrameImage& f) { renew_line(f, 0); renew_line(f, 479); }},
      {"every third line", [&](pc::FrameImage& f) { for (int y = 0; y < 480; y += 3) renew_line(f, y); }},
      {"the border alone", [](pc::FrameImage& f) { f.border[1] ^= 0x55; }},
      {"a line named 0 with new bytes", [&](pc::FrameImage& f) { renew_line(f, 7); f.line_ids[7] = 0; }},
      {"then that line again, still 0", [](pc::FrameImage&) {}},
      {"the names dropped, new bytes", [&](pc::FrameImage& f) { renew_line(f, 200); f.line_ids.clear(); }},
      {"named again", [&](pc::FrameImage& f) { f = named(f); }},
      {"another size", [&](pc::FrameImage& f) { f = double_scanned(named(random_frame(320, 400, random, true))); }},
      {"a pair of double-scanned lines", [&](pc::FrameImage& f) {
         renew_line(f, 50);
         std::copy_n(&f.rgb[50 * 320 * 3], 320 * 3, &f.rgb[51 * 320 * 3]);
         f.line_ids[51] = f.line_ids[50];
       }},
      {"nothing to show", [&](pc::FrameImage& f) { f = pc::FrameImage{}; }},
      {"pixels again", [&](pc::FrameImage& f) { f = named(random_frame(320, 400, random, false)); }},
  };
  for (bool avx2 : {true, false}) {
    if (avx2 && !FrameToYuv::avx2_supported()) continue;
    FrameToYuv::use_avx2(avx2);
    FrameToYuv converter;
    std::vector<std::uint8_t> yuv(kLuma * 3 / 2, 0xA5);
    pc::FrameImage f;
    bool over_last = false;
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(avx2 ? "AVX2, " : "plain, ") + step.what);
      step.change(f);
      converter.convert(f, yuv.data(), yuv.data() + kLuma, yuv.data() + kLuma * 5 / 4, over_last);
      over_last = true;
      EXPECT_EQ(yuv, through_the_canvas(f));
    }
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

// Names stand for bytes: a picture or line named alike is not looked at,
// lines named differently are compared by their bytes.
TEST(VideoRecorder, FramesNamedAlikeAreTheSameAndOthersAreComparedByTheirBytes) {
  pc::FrameImage a;
  a.width = 2;
  a.height = 3;
  a.rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  a.line_ids = {10, 11, 12};
  a.picture_id = 5;
  pc::FrameImage b = a;
  b.rgb[0] = 99;  // not so by its names' promise, which the comparison trusts
  EXPECT_TRUE(same_picture(a, b));
  b.picture_id = 6;  // the picture named anew, line 0 still named alike
  EXPECT_TRUE(same_picture(a, b));
  b.line_ids[0] = 20;  // line 0 named anew: its bytes count
  EXPECT_FALSE(same_picture(a, b));
  b.rgb[0] = 1;
  EXPECT_TRUE(same_picture(a, b));
  b.line_ids = {0, 0, 0};  // 0 says nothing
  b.rgb[17] = 0;
  EXPECT_FALSE(same_picture(a, b));
  b.line_ids.clear();  // no names: the bytes
  EXPECT_FALSE(same_picture(a, b));
  b.rgb[17] = 18;
  EXPECT_TRUE(same_picture(a, b));
}

TEST(VideoRecorder, ACopiedPictureHasTheBytesAndNamesOfItsSource) {
  pc::FrameImage from;
  from.number = 3;
  from.display_time = 40;
  from.frame_period = 50;
  from.start_address = 0x80;
  from.width = 2;
  from.height = 3;
  from.rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  from.line_ids = {10, 11, 12};
  from.picture_id = 5;
  from.border[0] = 9;
  struct Case {
    const char* what;
    pc::FrameImage to;
  };
  pc::FrameImage holds_line_1;  // lines 0 and 2 named otherwise
  holds_line_1.width = 2;
  holds_line_1.height = 3;
  holds_line_1.rgb = {0, 0, 0, 0, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0, 0, 0, 0, 0};
  holds_line_1.line_ids = {1, 11, 0};
  pc::FrameImage other_size;
  other_size.width = 1;
  other_size.height = 1;
  other_size.rgb = {0, 0, 0};
  other_size.line_ids = {10};
  Case cases[] = {{"empty", pc::FrameImage{}}, {"holding line 1", holds_line_1}, {"of another size", other_size}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    copy_picture(from, c.to);
    EXPECT_EQ(c.to.rgb, from.rgb);
    EXPECT_EQ(c.to.line_ids, from.line_ids);
    EXPECT_EQ(c.to.picture_id, from.picture_id);
    EXPECT_EQ(c.to.number, from.number);
    EXPECT_EQ(c.to.display_time, from.display_time);
    EXPECT_EQ(c.to.frame_period, from.frame_period);
    EXPECT_EQ(c.to.start_address, from.start_address);
    EXPECT_EQ(c.to.width, from.width);
    EXPECT_EQ(c.to.height, from.height);
    EXPECT_EQ(c.to.border[0], from.border[0]);
  }
}

}  // namespace
}  // namespace host
