/*
 * Tests how a star triangle becomes horizontal spans on the page, and how the recorded spans are
 * cleared later. The fixture sets up the triangle's edges, fills it in colour 150 while collecting
 * erase records, closes the list and reads the records back. Drawing space is offset from the
 * page: column is x - 100 and page row is y - 200. The last test feeds hand-made records to
 * erase_star_spans, so clearing is checked apart from filling.
 */
#include <gtest/gtest.h>

#include <memory>

#include "parts/shared/flat_triangle/triangle_edges.h"
#include "parts/showone/star_twister/star_spans.h"
#include "tests/frame/fake_vga.h"

namespace {

using flat_triangle::EdgeRow;
using flat_triangle::EraseSpanList;
using flat_triangle::Point;
using flat_triangle::setup_triangle_edges;

class StarSpans : public ::testing::Test {
 protected:
  pc::Machine m;
  std::unique_ptr<frame_test::FakeVga> vga = std::make_unique<frame_test::FakeVga>(m);
  std::array<EdgeRow, star_twister::kStarEdgeRows> edges{};
  EraseSpanList list;

  // Fills the triangle into page 0 in colour 150; returns the records.
  std::vector<EraseSpanList::Record> fill(Point a, Point b, Point c) {
    const auto t = setup_triangle_edges(a, b, c, edges);
    const std::size_t end = star_twister::fill_triangle_spans_recorded(m, 0xA000, t, edges, list, 0, 150);
    // The end has to be marked before for_each walks the list, because the same list is refilled
    // from position 0 on each call and may hold records of an earlier fill.
    list.end_at(end);
    std::vector<EraseSpanList::Record> out;
    list.for_each([&](EraseSpanList::Record r) { out.push_back(r); });
    EXPECT_EQ(out.size(), end);
    return out;
  }
  // A one-row triangle: its only row spans drawing-space x = l to r at row y.
  std::vector<EraseSpanList::Record> span(int l, int r, int y) {
    return fill({static_cast<std::int16_t>(l), static_cast<std::int16_t>(y)},
                {static_cast<std::int16_t>(r), static_cast<std::int16_t>(y)},
                {static_cast<std::int16_t>(l), static_cast<std::int16_t>(y + 1)});
  }
};

using Records = std::vector<EraseSpanList::Record>;

TEST_F(StarSpans, SpansByCase) {
  const std::uint32_t row50 = 50 * 80;  // drawing-space y 250
  // A record holds the first byte's offset and the last byte minus the first, but at least 1. For
  // x 110 to 130 the columns are 10 to 30, bytes 2 to 7, hence offset 2 and count 5.
  struct Case {
    const char* name;
    int l, r;
    Records records;
    int first_drawn, last_drawn;  // screen columns; -1 when nothing
  } cases[] = {
      {"both ends left of the screen: skipped", 20, 99, {}, -1, -1},
      {"both ends right of the screen: skipped", 420, 800, {}, -1, -1},
      {"across the whole screen: clipped to 0..319", 0, 900, {{row50, 79}}, 0, 319},
      {"ends in one byte: one combined write", 105, 106, {{row50 + 1, 1}}, 5, 6},
      {"a single pixel", 107, 107, {{row50 + 1, 1}}, 7, 7},
      {"exactly two bytes: count 1, no middle byte", 106, 109, {{row50 + 1, 1}}, 6, 9},
      {"ends given right to left", 130, 110, {{row50 + 2, 5}}, 10, 30},
      {"ending exactly at screen column 0: its one pixel", 20, 100, {{row50, 1}}, 0, 0},
      {"starting exactly at screen column 319: its one pixel", 419, 800, {{row50 + 79, 1}}, 319, 319},
  };
  for (const Case& c : cases) {
    // Repainted for each case, so pixels of the previous span cannot pass for this one.
    for (auto& p : vga->planes) p.fill(9);
    EXPECT_EQ(span(c.l, c.r, 250), c.records) << c.name;
    for (int x = 0; x < 320; ++x) {
      const bool inside = c.first_drawn >= 0 && x >= c.first_drawn && x <= c.last_drawn;
      ASSERT_EQ(vga->pixel(row50, x), inside ? 150 : 9) << c.name << " x=" << x;
    }
  }
}

TEST_F(StarSpans, RowsAbovePageRowOneAreSkippedAndPageRow239EndsTheTriangle) {
  // y 198 to 203: page rows -2 to 2; rows -2, -1 and 0 are skipped.
  Records top = fill({150, 198}, {160, 198}, {150, 203});
  ASSERT_EQ(top.size(), 2u);
  // The left edge x = 150 is column 50, which lies in byte 50 >> 2 = 12 of its row.
  EXPECT_EQ(top[0].offset, 80 + 12);
  EXPECT_EQ(top[1].offset, 160 + 12);
  // y 437 to 445: page rows 237 and 238 are drawn, row 239 stops the fill.
  Records bottom = fill({150, 437}, {160, 437}, {150, 445});
  ASSERT_EQ(bottom.size(), 2u);
  EXPECT_EQ(bottom[1].offset, 238 * 80 + 12);
  // All three points on one row: nothing drawn, nothing recorded.
  EXPECT_TRUE(fill({150, 300}, {200, 300}, {250, 300}).empty());
}

TEST_F(StarSpans, EraseClearsFourBytesPerCountStepFromEachRecord) {
  EraseSpanList l;
  std::size_t at = l.append(0, {1000, 1});   // 4 bytes: 1000..1003
  at = l.append(at, {2000, 79});             // 80 bytes
  at = l.append(at, {3000, 4});              // 8 bytes
  l.end_at(at);
  for (auto& p : vga->planes) p.fill(9);
  // The clear works in groups of four bytes, count / 4 + 1 of them in these cases: 79 gives 19 + 1
  // = 20 groups or 80 bytes, and 4 gives two groups although the span has only five bytes.
  star_twister::erase_star_spans(m, 0xA000, l);
  const struct {
    std::uint32_t first, end;
  } cleared[] = {{1000, 1004}, {2000, 2080}, {3000, 3008}};
  for (const auto& c : cleared) {
    // The bytes just outside each range must keep their 9 in all four planes, which pins both ends
    // of the clear.
    for (int p = 0; p < 4; ++p) {
      EXPECT_EQ(vga->planes[static_cast<std::size_t>(p)][c.first - 1], 9);
      EXPECT_EQ(vga->planes[static_cast<std::size_t>(p)][c.first], 0);
      EXPECT_EQ(vga->planes[static_cast<std::size_t>(p)][c.end - 1], 0);
      EXPECT_EQ(vga->planes[static_cast<std::size_t>(p)][c.end], 9);
    }
  }
}

}  // namespace
