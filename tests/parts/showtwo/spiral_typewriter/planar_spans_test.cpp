#include <gtest/gtest.h>

#include <vector>

#include "frame/vga/modes.h"
#include "parts/showtwo/spiral_typewriter/planar_spans.h"
#include "tests/parts/support/part_pc.h"

namespace {

using flat_triangle::EdgeRow;
using flat_triangle::SortedTriangle;
using flat_triangle::SpanRecord;
using spiral_typewriter::PageEraseList;

constexpr std::int32_t fixed(int x) { return x * 65536; }
constexpr std::uint16_t kPage = 0xA000;

// Mode 0Dh on a whole PC, with triangles given directly as rows of edges.
class PlanarSpans : public ::testing::Test, protected part_test::PartPc {
 protected:
  void SetUp() override { frame::vga::set_bios_mode(pc->machine, 0x0D); }

  // A triangle from projected row `top` whose row i spans edge x values spans[i].
  SortedTriangle rows_from(int top, const std::vector<std::pair<int, int>>& spans) {
    edges.fill({0, 0});
    for (std::size_t i = 0; i < spans.size(); ++i) edges[i] = {fixed(spans[i].first), fixed(spans[i].second)};
    const auto y = static_cast<std::int16_t>(top);
    return SortedTriangle{{{{0, y}, {0, y}, {0, static_cast<std::int16_t>(top + static_cast<int>(spans.size()))}}}};
  }

  std::vector<SpanRecord> fill_recorded(const SortedTriangle& t) {
    PageEraseList list;
    list.end_at(spiral_typewriter::fill_triangle_spans_recorded(pc->machine, kPage, t, edges, list, 0));
    std::vector<SpanRecord> out;
    list.for_each([&](SpanRecord r) { out.push_back(r); });
    return out;
  }

  std::uint8_t plane(int p, int offset) const { return pc->vga.plane_byte(p, static_cast<std::uint16_t>(offset)); }

  std::array<EdgeRow, spiral_typewriter::kEdgeRows> edges{};
};

TEST_F(PlanarSpans, SpansAreOredIntoTheSelectedPlaneOnly) {
  // Row 10 (projected 210) at byte offset 400: bytes 0 and 1 hold older bits.
  for (int p = 0; p < 4; ++p) {
    pc->vga.set_plane_byte(p, 400, 0x81);
    pc->vga.set_plane_byte(p, 401, 0x18);
  }
  spiral_typewriter::select_plane(pc->machine, 1);
  const auto records = fill_recorded(rows_from(210, {{4, 11}}));
  EXPECT_EQ(records, (std::vector<SpanRecord>{{400, 1}}));  // two bytes: count 1
  EXPECT_EQ(plane(1, 400), 0x81 | 0x0F);
  EXPECT_EQ(plane(1, 401), 0x18 | 0xF0);
  for (int p : {0, 2, 3}) {
    EXPECT_EQ(plane(p, 400), 0x81) << p;
    EXPECT_EQ(plane(p, 401), 0x18) << p;
  }
}

TEST_F(PlanarSpans, EndBytesTakeTheirMasksWholeBytesBetweenAreSetAndEdgesClamp) {
  spiral_typewriter::select_plane(pc->machine, 0);
  struct Case {
    int a, b;                       // edge x values of the row, either order
    std::vector<SpanRecord> record;  // for the row at byte offset 40
    int first_byte, last_byte;
    std::uint8_t first_bits, last_bits;
  } cases[] = {
      {10, 13, {{41, 1}}, 1, 1, 0x3C, 0x3C},      // one byte: both masks combined
      {13, 10, {{41, 1}}, 1, 1, 0x3C, 0x3C},      // ends in either order
      {7, 7, {{40, 1}}, 0, 0, 0x01, 0x01},        // one pixel
      {3, 26, {{40, 3}}, 0, 3, 0x1F, 0xE0},       // two whole bytes between
      {-5, 330, {{40, 39}}, 0, 39, 0xFF, 0xFF},   // clamped to columns 0 and 319
      {-9, -1, {}, 0, 0, 0, 0},                   // wholly left: skipped
      {-9, 0, {{40, 1}}, 0, 0, 0x80, 0x80},       // ending exactly at column 0: its one pixel
      {319, 400, {{79, 1}}, 39, 39, 0x01, 0x01},  // starting exactly at column 319: its one pixel
      {320, 400, {}, 0, 0, 0, 0},                 // wholly right: skipped
  };
  for (const Case& c : cases) {
    for (int b = 0; b < 40; ++b) pc->vga.set_plane_byte(0, static_cast<std::uint16_t>(40 + b), 0);
    EXPECT_EQ(fill_recorded(rows_from(201, {{c.a, c.b}})), c.record) << c.a << ".." << c.b;
    for (int b = 0; b < 40; ++b) {
      std::uint8_t want = 0;
      if (!c.record.empty()) {
        if (b == c.first_byte) want = c.first_bits;
        else if (b == c.last_byte) want = c.last_bits;
        else if (b > c.first_byte && b < c.last_byte) want = 0xFF;
      }
      ASSERT_EQ(plane(0, 40 + b), want) << c.a << ".." << c.b << " byte " << b;
    }
  }
}

TEST_F(PlanarSpans, RowsFromScreenRowOneToTheLastRowOfThePage) {
  spiral_typewriter::select_plane(pc->machine, 0);
  // Projected rows 199 (above), 200 (screen row 0) and 201: only 201 is drawn.
  EXPECT_EQ(fill_recorded(rows_from(199, {{0, 7}, {0, 7}, {0, 7}})), (std::vector<SpanRecord>{{40, 1}}));
  // Screen row 199 is the last; row 200 (offset 1F40h) ends the triangle.
  EXPECT_EQ(fill_recorded(rows_from(398, {{0, 7}, {0, 7}, {0, 7}})),
            (std::vector<SpanRecord>{{198 * 40, 1}, {199 * 40, 1}}));
  EXPECT_EQ(plane(0, 0x1F40), 0);
  // A top point beyond the row table draws nothing.
  EXPECT_TRUE(fill_recorded(rows_from(451, {{0, 7}})).empty());
}

TEST_F(PlanarSpans, EraseClearsWholeDwordsOfPlaneTwoFromEachRecord) {
  for (int p = 0; p < 4; ++p)
    for (int b = 0; b < 80; ++b) pc->vga.set_plane_byte(p, static_cast<std::uint16_t>(b), 0xFF);
  PageEraseList list;
  std::size_t at = list.append(0, {0, 1});  // one dword: bytes 0 to 3
  at = list.append(at, {40, 4});            // two dwords: bytes 40 to 47
  list.end_at(at);
  spiral_typewriter::erase_spans(pc->machine, kPage, list);
  for (int b = 0; b < 80; ++b) {
    const bool cleared = b < 4 || (b >= 40 && b < 48);
    EXPECT_EQ(plane(2, b), cleared ? 0 : 0xFF) << b;
    for (int p : {0, 1, 3}) ASSERT_EQ(plane(p, b), 0xFF) << p << " " << b;
  }
}

}  // namespace
