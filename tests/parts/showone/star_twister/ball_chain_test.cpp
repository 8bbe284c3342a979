/*
 * Checks where the chain's balls go in each frame and what drawing and erasing them leaves in
 * video memory. The BallPlaces tests step take_ball_places by itself, over 1050 frames and at the
 * table ends. The BallDrawing tests run draw_balls and erase_balls against a fake VGA and compare
 * port writes and pixels. The state holds separate draw and erase positions; the erase pair starts
 * two frames behind, so that a page shown every second frame is cleared where it was last drawn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "parts/showone/star_twister/ball_chain.h"
#include "parts/showone/star_twister/tables/ball_sprite.h"
#include "parts/showone/star_twister/tables/motion_tables.h"
#include "tests/frame/fake_vga.h"

namespace {

using namespace star_twister;

TEST(BallPlaces, FirstFrameAndEveryFrameAfter) {
  BallChainState s;
  std::vector<BallPlaces> drawn;
  for (int f = 1; f <= 1050; ++f) {
    const BallPlaces erase = take_ball_places(s.erase_path, s.erase_height);
    const BallPlaces draw = take_ball_places(s.draw_path, s.draw_height);
    for (int k = 0; k < kBalls; ++k) {
      const BallPlace d = draw[static_cast<std::size_t>(k)], e = erase[static_cast<std::size_t>(k)];
      // Path moves 2 records a frame and height 1, while neighbouring balls sit 25 and 24 entries
      // apart. In frame 1, ball 1 is at path 4 + 25 = 29 and height 2 + 24 = 26. The erase pair
      // lacks the lead of 4 and 2, which is two frames of movement.
      ASSERT_EQ(d.path, (4 + 2 * (f - 1) + 25 * k) % 400) << f << "/" << k;
      ASSERT_EQ(d.height, (2 + (f - 1) + 24 * k) % 400) << f << "/" << k;
      ASSERT_EQ(e.path, (2 * (f - 1) + 25 * k) % 400) << f << "/" << k;
      ASSERT_EQ(e.height, ((f - 1) + 24 * k) % 400) << f << "/" << k;
      // Erased where the same page drew the ball two frames before.
      if (f > 2) {
        // Frame g is stored at drawn[g - 1], so frame f - 2 is at f - 3.
        ASSERT_EQ(e.path, drawn[static_cast<std::size_t>(f - 3)][static_cast<std::size_t>(k)].path);
        ASSERT_EQ(e.height, drawn[static_cast<std::size_t>(f - 3)][static_cast<std::size_t>(k)].height);
      }
    }
    drawn.push_back(draw);
  }
}

TEST(BallPlaces, PositionsWrapByTableLength) {
  std::uint16_t path = 399, height = 400;
  // Both arguments are read and then advanced in place. A height equal to the table length is
  // valid input and means entry 0.
  const BallPlaces p = take_ball_places(path, height);
  EXPECT_EQ(p[0].path, 399);
  EXPECT_EQ(p[0].height, 0);
  EXPECT_EQ(p[1].path, 24);  // 399 + 25 - 400
  EXPECT_EQ(path, 401);      // stored back, wrapped at the next frame
  EXPECT_EQ(take_ball_places(path, height)[0].path, 1);
}

class BallDrawing : public ::testing::Test {
 protected:
  // Must stay above vga, which is built from it: members are initialised in declaration order.
  pc::Machine m;
  std::unique_ptr<frame_test::FakeVga> vga = std::make_unique<frame_test::FakeVga>(m);
  static constexpr std::uint8_t kBar = 40;

  // Recomputes the sprite's left column from the curve, so the expected pictures do not depend on
  // ball_path_records. Record 0 gives 150 + 130 = 280.
  static int left_column(std::uint16_t path) {
    return static_cast<int>(std::floor(150 + 130 * std::cos(6.29 * path / 400)));
  }
};

TEST_F(BallDrawing, FirstFrameMasksAndPosition) {
  BallChainState s;
  draw_balls(m, 0xA000, s);
  // Ball 0 at record 4: left column 279, so its blocks are in planes 3, 0, 1, 2.
  EXPECT_EQ(left_column(4), 279);
  const std::vector<std::uint8_t> index = vga->writes_to(0x3C4), data = vga->writes_to(0x3C5);
  ASSERT_GE(data.size(), 4u);
  EXPECT_EQ(std::vector<std::uint8_t>(index.begin(), index.begin() + 4), (std::vector<std::uint8_t>(4, 0x02)));
  // A column's plane is its low two bits: 279 & 3 = 3 selects mask 8, and columns 280 to 282
  // follow with 1, 2 and 4.
  EXPECT_EQ(std::vector<std::uint8_t>(data.begin(), data.begin() + 4), (std::vector<std::uint8_t>{8, 1, 2, 4}));
  EXPECT_EQ(data.size(), 4u * kBalls);  // one map-mask write per plane block
  // Ball 0's top row is row floor(70 + 65 sin(6.29 x 2 / 400)) = 72.
  const std::uint32_t top = 72 * 80;
  EXPECT_EQ(ball_heights[2], top);
  EXPECT_EQ(vga->pixel(top, 279 + 13), 208 + 11);      // row 0 starts at column 13
  EXPECT_EQ(vga->pixel(top + 9 * 80, 279 + 17), 208 + 47);  // the highlight
}

TEST_F(BallDrawing, LaterBallsInFrontAndTransparentCornersKeepTheBar) {
  for (auto& p : vga->planes) p.fill(kBar);
  BallChainState s{.draw_path = 150, .erase_path = 0, .draw_height = 77, .erase_height = 0};
  // take_ball_places advances what it is given, so it works on copies; draw_balls must still start
  // from the original positions in s.
  std::uint16_t path = s.draw_path, height = s.draw_height;
  const BallPlaces places = take_ball_places(path, height);
  draw_balls(m, 0xA000, s);
  // The picture expected pixel by pixel: balls in index order over the bar.
  std::vector<std::uint8_t> expected(80 * 4 * 200, kBar);
  // A later ball overwrites an earlier one here, and only the opaque run of each sprite row is
  // written, so the bar colour survives in the corners.
  for (const BallPlace& b : places) {
    const int x = left_column(b.path), top = ball_heights[b.height] / 80;
    for (int r = 0; r < kBallHeight; ++r) {
      const BallSpriteRow& row = ball_sprite[static_cast<std::size_t>(r)];
      for (int c = row.first; c <= row.last(); ++c)
        expected[static_cast<std::size_t>((top + r) * 320 + x + c)] =
            static_cast<std::uint8_t>(208 + row.shades[static_cast<std::size_t>(c - row.first)]);
    }
  }
  // Counts pairs whose 31 x 27 sprite boxes meet. Without such a pair, the comparison above would
  // pass for any drawing order.
  int overlapped = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      ASSERT_EQ(vga->pixel(static_cast<std::uint32_t>(80 * y), x), expected[static_cast<std::size_t>(y * 320 + x)])
          << x << "," << y;
  // The chain does overlap somewhere in this frame, so the order was tested.
  for (std::size_t a = 0; a < places.size(); ++a)
    for (std::size_t b = a + 1; b < places.size(); ++b)
      if (std::abs(left_column(places[a].path) - left_column(places[b].path)) < 31 &&
          std::abs(ball_heights[places[a].height] / 80 - ball_heights[places[b].height] / 80) < 27)
        ++overlapped;
  EXPECT_GT(overlapped, 0);
}

TEST_F(BallDrawing, EraseClearsBoxesOf48By28AtTheErasePlaces) {
  for (auto& p : vga->planes) p.fill(kBar);
  BallChainState s;
  erase_balls(m, 0xA000, s);
  // Frame 1 erases at records 25k and height entries 24k; ball 0 at column
  // 280 (byte 70) from row 70. Each box: bytes x >> 2 to + 11, 28 rows.
  EXPECT_EQ(ball_heights[0], 70u * 80);
  std::vector<std::uint8_t> expected(320 * 200, kBar);
  for (int k = 0; k < kBalls; ++k) {
    const int byte = left_column(static_cast<std::uint16_t>(25 * k)) >> 2;
    const int top = ball_heights[static_cast<std::size_t>(24 * k)] / 80;
    // The 12-byte box may pass the row's end: from byte 70 it reaches byte 81, the second byte of
    // the next row. Indexing with y * 320 + x carries columns 320 to 327 over in the same way.
    for (int y = top; y < top + 28; ++y)
      for (int x = 4 * byte; x < 4 * byte + 48; ++x) expected[static_cast<std::size_t>(y * 320 + x)] = 0;
  }
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      ASSERT_EQ(vga->pixel(static_cast<std::uint32_t>(80 * y), x), expected[static_cast<std::size_t>(y * 320 + x)])
          << x << "," << y;
  EXPECT_EQ(s.erase_path, 2);
  EXPECT_EQ(s.erase_height, 1);
}

}  // namespace
