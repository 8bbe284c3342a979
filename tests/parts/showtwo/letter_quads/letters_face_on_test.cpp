// The letters seen face-on, front and back: inside a letter every pixel is
// covered by exactly one quad. Two quads covering a pixel would cancel (the
// picture would show grey there); a gap between them would show grey too.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "parts/showtwo/letter_quads/quad_geometry.h"
#include "parts/showtwo/letter_quads/quad_spans.h"
#include "tests/parts/showtwo/letter_quads/picture_folder.h"

namespace {

using namespace letter_quads;
using polygon_edge::Span;

struct View {
  const char* name;
  std::array<std::uint16_t, 3> angles;  // A, B, C
};
const View kViews[] = {
    {"front", {256, 256, 256}},  // object x to the right, y up, seen from -z
    {"back", {768, 256, 256}},   // turned over: mirrored and upside down, seen from +z
};

// Each quad's spans as the part scan-converts them, one row per entry from
// `top` (rows off the screen are empty).
struct Outline {
  int top = 0, bottom = -1;
  std::vector<Span> rows;
  Span at(int row) const { return row < top || row > bottom ? Span{-1, -1} : rows[static_cast<std::size_t>(row - top)]; }
};

// The eight quads projected in one view and scan-converted by the part's own
// code. The whole picture is moved by a number of rows and columns (after
// projection, so the pixels keep their exact pattern) to lie on the screen.
std::array<Outline, kQuads> outlines(const View& view) {
  QuadScene scene;
  init_letter_quads(scene);
  scene.centre_x = 160;
  scene.quad_angles = view.angles;
  update_quad_angles(scene);
  int top = 1000, bottom = -1000;
  for (QuadObject& q : scene.quads) {
    transform_quad(scene, q);
    for (const auto& v : q.projected_vertices) top = std::min<int>(top, v.row), bottom = std::max<int>(bottom, v.row);
  }
  const int lift = (top + bottom) / 2 - 100;
  letter_quads_test::PictureFolderPc pc(false);
  std::array<Outline, kQuads> out;
  for (std::size_t n = 0; n < kQuads; ++n) {
    QuadObject& q = scene.quads[n];
    for (auto& v : q.projected_vertices) v.row = static_cast<std::int16_t>(v.row - lift);
    build_quad_spans(pc.m(), q);
    out[n].top = q.top;
    out[n].bottom = q.bottom;
    for (int r = q.top; r <= q.bottom; ++r) out[n].rows.push_back(q.current()[static_cast<std::size_t>(r)]);
  }
  return out;
}

void PrintTo(const View& v, std::ostream* os) { *os << v.name; }

class LettersFaceOn : public ::testing::TestWithParam<View> {};

TEST_P(LettersFaceOn, NoPixelIsCoveredByTwoQuads) {
  const auto quads = outlines(GetParam());
  std::vector<int> cover(kRows * 320, 0);
  for (const Outline& o : quads) {
    ASSERT_GT(o.top, 0) << "the letters lie wholly on the screen";
    ASSERT_LT(o.bottom, kLastRow);
    for (int r = o.top; r <= o.bottom; ++r) {
      const Span s = o.at(r);
      ASSERT_GT(s.left, 0);
      ASSERT_LT(s.right, kLastColumn);
      for (int x = s.left; x <= s.right; ++x) ++cover[static_cast<std::size_t>(320 * r + x)];
    }
  }
  std::string twice;
  for (int r = 0; r < kRows; ++r)
    for (int x = 0; x < 320; ++x)
      if (cover[static_cast<std::size_t>(320 * r + x)] > 1) twice += " (" + std::to_string(x) + "," + std::to_string(r) + ")";
  EXPECT_EQ(twice, "") << "pixels covered twice";
}

// Where an arm or a foot meets its letter's other quad, the two touch
// without a gap: side by side on every row they share, or one just below the
// other.
TEST_P(LettersFaceOn, ArmsAndFeetTouchTheirStemsWithoutAGap) {
  const auto quads = outlines(GetParam());
  struct Seam {
    const char* name;
    std::size_t a, b;
    bool stacked;  // one above the other, else side by side
  };
  const Seam seams[] = {
      {"F top arm", 0, 1, false}, {"F middle arm", 0, 2, false}, {"L foot", 3, 4, false},
      {"Y left arm", 5, 7, true}, {"Y right arm", 6, 7, true},
  };
  for (const Seam& s : seams) {
    const Outline& a = quads[s.a];
    const Outline& b = quads[s.b];
    if (s.stacked) {
      EXPECT_TRUE(a.bottom + 1 == b.top || b.bottom + 1 == a.top) << s.name << ": rows " << a.top << "-" << a.bottom
                                                                   << " and " << b.top << "-" << b.bottom;
      continue;
    }
    int shared = 0;
    std::string apart;
    for (int r = std::max(a.top, b.top); r <= std::min(a.bottom, b.bottom); ++r, ++shared) {
      const Span sa = a.at(r), sb = b.at(r);
      if (sa.right + 1 != sb.left && sb.right + 1 != sa.left)
        apart += " row " + std::to_string(r) + ": " + std::to_string(sa.left) + "-" + std::to_string(sa.right) + " and " +
                 std::to_string(sb.left) + "-" + std::to_string(sb.right);
    }
    EXPECT_EQ(apart, "") << s.name;
    EXPECT_GT(shared, 10) << s.name;
  }
  // The Y's arms meet each other where they sit on the stem, and together
  // they reach across the stem's top row (a sloping edge may end a column
  // short of its corner, so they may reach a column further).
  const Outline &left = quads[5], &right = quads[6], &stem = quads[7];
  const bool stem_below = stem.top > left.top;
  const int arms_row = stem_below ? left.bottom : left.top;
  const int stem_row = stem_below ? stem.top : stem.bottom;
  const Span l = left.at(arms_row), r = right.at(arms_row), st = stem.at(stem_row);
  EXPECT_EQ(l.right + 1, r.left) << "the arms at row " << arms_row;
  EXPECT_LE(l.left, st.left);
  EXPECT_GE(r.right, st.right);
}

INSTANTIATE_TEST_SUITE_P(Views, LettersFaceOn, ::testing::ValuesIn(kViews),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
