#include <gtest/gtest.h>

#include <memory>

#include "parts/showone/star_twister/tables/fixed_tables.h"
#include "parts/showone/star_twister/tables/motion_tables.h"
#include "parts/showone/star_twister/twister_bar.h"
#include "tests/frame/fake_vga.h"

namespace {

using namespace star_twister;

TEST(TwisterPlan, FirstFramesStripesAndRecords) {
  TwisterState s;
  const TwisterFrame f1 = plan_twister_frame(s);
  // Frame 1: stripes of 20 rows from row 1, offset 0 first.
  EXPECT_EQ(f1[0].colour_offset, 0);
  EXPECT_EQ(f1[19].colour_offset, 0);
  EXPECT_EQ(f1[20].colour_offset, 32);
  EXPECT_EQ(f1[40].colour_offset, 0);
  // Record 2 until the twist entry 103 is reached after row 104.
  EXPECT_EQ(f1[0].record, 2);
  EXPECT_EQ(f1[103].record, 2);   // row 104
  EXPECT_EQ(f1[104].record, 3);   // row 105
  EXPECT_EQ(f1[108].record, 4);   // row 109 (entry 107)
  EXPECT_EQ(f1[159].record, 16);  // entries 103, 107, ..., 155
  EXPECT_EQ(f1[0].shift, twister_sway[0]);
  EXPECT_EQ(f1[159].shift, twister_sway[159]);

  const TwisterFrame f2 = plan_twister_frame(s);
  EXPECT_EQ(f2[18].colour_offset, 0);  // the first stripe is one row shorter
  EXPECT_EQ(f2[19].colour_offset, 32);
  EXPECT_EQ(f2[0].record, 5);          // three records further
  EXPECT_EQ(f2[0].shift, twister_sway[4]);

  for (int f = 3; f <= 20; ++f) plan_twister_frame(s);
  // Frame 21: the frame-start toggle, so row 1 shows offset 32 for 20 rows.
  const TwisterFrame f21 = plan_twister_frame(s);
  EXPECT_EQ(f21[0].colour_offset, 32);
  EXPECT_EQ(f21[19].colour_offset, 32);
  EXPECT_EQ(f21[20].colour_offset, 0);
}

// Row r of frame f: shift twister_sway[(4(f-1) + r-1) mod 432], the record
// reached from 2 + 3(f-1) (mod 431) by twist entries (f-1)..(f+r-3) mod 1000,
// and the stripes moving up one row a frame.
TEST(TwisterPlan, EveryFrameMatchesTheClosedForm) {
  TwisterState s;
  for (int f = 1; f <= 1050; ++f) {
    const TwisterFrame rows = plan_twister_frame(s);
    const int counter = 20 - (f - 1) % 20;
    int record = (2 + 3 * (f - 1)) % 431;
    for (int r = 1; r <= 160; ++r) {
      const TwisterRow& row = rows[static_cast<std::size_t>(r - 1)];
      ASSERT_EQ(row.shift, twister_sway[static_cast<std::size_t>((4 * (f - 1) + r - 1) % 432)]) << f << "/" << r;
      ASSERT_EQ(row.record, record) << f << "/" << r;
      const int toggles_in_frame = r > counter ? (r - counter - 1) / 20 + 1 : 0;
      ASSERT_EQ(row.colour_offset, 32 * (((f - 1) / 20 + toggles_in_frame) % 2)) << f << "/" << r;
      record = (record + twist_steps[static_cast<std::size_t>((f - 1 + r - 1) % 1000)]) % 431;
    }
  }
}

TEST(TwisterPlan, PositionsWrapByTableLength) {
  TwisterState s{.record = 430, .twist = 999, .sway = 431};
  const TwisterFrame rows = plan_twister_frame(s);
  EXPECT_EQ(rows[0].record, 430);
  EXPECT_EQ(rows[1].record, 0);  // entry 999 advances: the record after 430 is 0
  EXPECT_EQ(rows[1].shift, twister_sway[0]);
  EXPECT_EQ(s.sway, 431 + 4 - 0);  // stored unwrapped, wrapped at the next frame
  const TwisterFrame next = plan_twister_frame(s);
  EXPECT_EQ(next[0].shift, twister_sway[3]);
  EXPECT_EQ(next[0].record, (430 + 3) - 431);
}

class TwisterRowDrawing : public ::testing::Test {
 protected:
  pc::Machine m;
  std::unique_ptr<frame_test::FakeVga> vga = std::make_unique<frame_test::FakeVga>(m);
  static constexpr std::uint16_t kRow = 80;
  static constexpr std::uint8_t kOld = 200;  // what was there before

  std::uint16_t record_with_x1(int x1) {
    for (std::uint16_t i = 0; i < twister_row_records.size(); ++i)
      if (twister_row_records[i].x1 == x1) return i;
    ADD_FAILURE() << "no record with x1 " << x1;
    return 0;
  }
  // Draws one row over a row full of kOld; returns its 320 pixels.
  std::array<std::uint8_t, 320> draw(std::uint16_t record, int shift, std::uint8_t offset = 0) {
    for (int x = 0; x < 320; ++x) vga->set_pixel(kRow, x, kOld);
    draw_twister_row(m, 0xA000, kRow, record, static_cast<std::int16_t>(shift), offset);
    std::array<std::uint8_t, 320> px{};
    for (int x = 0; x < 320; ++x) px[static_cast<std::size_t>(x)] = vga->pixel(kRow, x);
    return px;
  }
};

TEST_F(TwisterRowDrawing, FacesMarginsAndNarrowWidthsByCase) {
  struct Case {
    const char* name;
    int x1, shift;
    std::uint8_t offset;
    int face1_end;            // face 1 covers 100 + shift .. face1_end - 1
    int cleared_from, cleared_to;  // cleared left of the bar (inclusive)
    int right_cleared_to;     // cleared right of the bar, from 212 + shift
  } cases[] = {
      {"x1 = 100: face 1 has no pixels", 100, 0, 0, 100, 88, 99, 227},
      {"x1 = 198: face 2 is 14 pixels", 198, 0, 0, 198, 88, 99, 227},
      {"stripe offset 32", 150, 3, 32, 153, 88, 102, 227},
      {"face 1 in one byte with its left pixel cleared", 102, 1, 0, 103, 88, 100, 227},
      {"leftmost sway", 150, -70, 0, 80, 16, 29, 155},
      {"rightmost sway", 150, 69, 0, 219, 156, 168, 295},
  };
  for (const Case& c : cases) {
    const std::uint16_t rec = record_with_x1(c.x1);
    const TwisterRowRecord& r = twister_row_records[rec];
    const auto px = draw(rec, c.shift, c.offset);
    const int left = 100 + c.shift, right = 211 + c.shift;
    for (int x = 0; x < 320; ++x) {
      std::uint8_t want = kOld;
      if (x >= c.cleared_from && x <= c.cleared_to) want = 0;
      if (x > right && x <= c.right_cleared_to) want = 0;
      if (x >= left && x < c.face1_end) want = static_cast<std::uint8_t>(r.c0 + c.offset);
      if (x >= c.face1_end && x <= right) want = static_cast<std::uint8_t>(r.c1 + c.offset);
      ASSERT_EQ(px[static_cast<std::size_t>(x)], want) << c.name << " x=" << x;
    }
  }
}

TEST_F(TwisterRowDrawing, TheMarginsRemoveTheBarTwoFramesEarlier) {
  // The largest sway change between frames sharing a page is 9 pixels.
  for (int before : {-9, 9}) {
    for (int x = 0; x < 320; ++x) vga->set_pixel(kRow, x, 0);
    draw_twister_row(m, 0xA000, kRow, 40, static_cast<std::int16_t>(before), 0);
    draw_twister_row(m, 0xA000, kRow, 40, 0, 32);
    for (int x = 0; x < 320; ++x) {
      const std::uint8_t p = vga->pixel(kRow, x);
      if (x >= 100 && x <= 211) {
        ASSERT_GE(p, 32) << before << " x=" << x;
      } else {
        ASSERT_EQ(p, 0) << before << " x=" << x;
      }
    }
  }
}

TEST_F(TwisterRowDrawing, AFrameDrawsRowsOneTo160AndLeavesTheMapMaskOpen) {
  for (auto& p : vga->planes) p.fill(0);
  TwisterState s;
  draw_twister(m, 0xA000, s);
  EXPECT_EQ(vga->map_mask, 0x0F);
  EXPECT_EQ(vga->pixel(0, 100 + twister_sway[0]), 0);          // row 0 untouched
  EXPECT_NE(vga->pixel(80, 100 + twister_sway[0]), 0);         // row 1 drawn
  EXPECT_NE(vga->pixel(160 * 80, 150 + twister_sway[159]), 0); // row 160 drawn
  EXPECT_EQ(vga->pixel(161 * 80, 150), 0);
}

}  // namespace
