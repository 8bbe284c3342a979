#include <gtest/gtest.h>

#include <memory>

#include "parts/showone/window_cube/cube_model.h"
#include "parts/showone/window_cube/face_filler.h"
#include "parts/showone/window_cube/face_records.h"
#include "tests/frame/fake_vga.h"

namespace {

using namespace window_cube;

// A bare machine with the stand-in VGA; the page at 0, rows of 64 bytes.
struct Screen {
  pc::Machine m;
  frame_test::FakeVga vga{m};
  std::uint8_t at(int x, int y) const { return vga.pixel(static_cast<std::uint32_t>(64 * y), x); }
  // Columns and rows that hold a non-zero pixel.
  struct Extent {
    int x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1, pixels = 0;
  };
  Extent extent() const {
    Extent e;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 256; ++x)
        if (at(x, y)) {
          e.x0 = std::min(e.x0, x), e.x1 = std::max(e.x1, x), e.y0 = std::min(e.y0, y), e.y1 = std::max(e.y1, y);
          ++e.pixels;
        }
    return e;
  }
};

// A texture whose texel (u, v) is 1 + (u + v) mod 200, never 0.
const Sheet& ramp_sheet() {
  static const Sheet s = [] {
    Sheet t{};
    for (int v = 0; v < 192; ++v)
      for (int u = 0; u < 256; ++u) t[static_cast<std::size_t>(256 * v + u)] = static_cast<std::uint8_t>(1 + (u + v) % 200);
    return t;
  }();
  return s;
}

FaceRecord face_with(std::array<ScreenPoint, 4> corners, std::array<TexturePoint, 4> texture) {
  FaceRecord f;
  f.corners = corners;
  f.texture_corners = texture;
  f.texture = ramp_sheet().data();
  return f;
}

const ColumnWindows& none_windows() {
  static const ColumnWindows w{};
  return w;
}

constexpr std::array<TexturePoint, 4> kFullStars = {{{0, 0}, {127, 0}, {127, 127}, {0, 127}}};

// The cube at A = B = C = 0 and its six faces.
FaceRecords faces_at(CubeAngles angles) {
  RotationTerms terms;
  update_cube_angles(angles, terms);
  const Corners cube = cube_corners(kCubeHalfSide);
  ScreenCorners screen{};
  transform_points(terms, cube.data(), screen.data(), 8);
  FaceRecords faces{};
  init_face_records(faces, ramp_sheet().data());
  assign_face_corners(faces, screen);
  return faces;
}

TEST(CubeAngles, TermsComeFromTheAnglesBeforeTheirStep) {
  CubeAngles a;
  RotationTerms t;
  update_cube_angles(a, t);
  EXPECT_EQ(t.a.cos, 0xFFFF);
  EXPECT_EQ(t.c.sin, 0);
  EXPECT_EQ(a, (CubeAngles{4, 1021, 1}));
  for (int f = 1; f < 2640; ++f) update_cube_angles(a, t);
  EXPECT_EQ(a, (CubeAngles{320, 272, 592}));
}

TEST(CubeAngles, CornersStayInsideTheClearedBoxOverThePart) {
  CubeAngles angles;
  RotationTerms terms;
  const Corners cube = cube_corners(kCubeHalfSide), wire = cube_corners(kWireHalfSide);
  int cmin = 1000, cmax = -1000, rmin = 1000, rmax = -1000, wmin = 1000, wmax = -1000, vmin = 1000, vmax = -1000;
  std::int32_t largest_cross = 0;
  for (int f = 0; f < 2640; ++f) {
    update_cube_angles(angles, terms);
    ScreenCorners c{}, w{};
    transform_points(terms, cube.data(), c.data(), 8);
    transform_points(terms, wire.data(), w.data(), 8);
    for (int k = 0; k < 8; ++k) {
      cmin = std::min<int>(cmin, c[k].column), cmax = std::max<int>(cmax, c[k].column);
      rmin = std::min<int>(rmin, c[k].row), rmax = std::max<int>(rmax, c[k].row);
      wmin = std::min<int>(wmin, w[k].column), wmax = std::max<int>(wmax, w[k].column);
      vmin = std::min<int>(vmin, w[k].row), vmax = std::max<int>(vmax, w[k].row);
    }
    FaceRecords faces{};
    assign_face_corners(faces, c);
    for (const FaceRecord& face : faces) largest_cross = std::max(largest_cross, std::abs(corner_cross_product(face)));
  }
  EXPECT_EQ(cmin, 62);
  EXPECT_EQ(cmax, 194);
  EXPECT_EQ(rmin, 54);
  EXPECT_EQ(rmax, 186);
  EXPECT_GE(wmin, 67);
  EXPECT_LE(wmax, 189);
  EXPECT_GE(vmin, 59);
  EXPECT_LE(vmax, 181);
  EXPECT_LT(largest_cross, 7800);
}

TEST(FaceFiller, FaceZeroAtRest) {
  const FaceRecords faces = faces_at({});
  const FaceRecord& f0 = faces[0];
  EXPECT_EQ(f0.corners, (std::array<ScreenPoint, 4>{{{85, 77}, {171, 77}, {171, 163}, {85, 163}}}));
  EXPECT_EQ(corner_cross_product(f0), -7396);
  EXPECT_TRUE(face_visible(f0));
  EXPECT_FALSE(face_visible(faces[1]));  // the opposite face
  Screen s;
  const ColumnWindows none{};
  fill_textured_face(s.m, f0, {0, &none, nullptr, 0});
  const Screen::Extent e = s.extent();
  EXPECT_EQ(e.x0, 86);
  EXPECT_EQ(e.x1, 170);
  EXPECT_EQ(e.y0, 77);
  EXPECT_EQ(e.y1, 162);
  EXPECT_EQ(e.pixels, 85 * 86);
  // The first pixel is sampled one step inside the forward edge, the last at
  // the backward edge's texture row.
  EXPECT_EQ(s.at(86, 77), ramp_sheet()[256 * 1 + 1]);        // (1.48, 1.48)
  // (125.5, 127.0), less the truncation of the steps.
  EXPECT_GE(s.at(170, 162), ramp_sheet()[256 * 127 + 124]);
  EXPECT_LE(s.at(170, 162), ramp_sheet()[256 * 127 + 125]);
  // A face turned away draws nothing.
  Screen back;
  fill_textured_face(back.m, faces[1], {0, &none, nullptr, 0});
  EXPECT_EQ(back.extent().pixels, 0);
}

TEST(FaceFiller, TurnedAwayFaceAtTheSeventhFrameDrawsNothingThoughCountedVisible) {
  const FaceRecords faces = faces_at({24, 1006, 6});
  EXPECT_EQ(faces[4].corners, (std::array<ScreenPoint, 4>{{{78, 85}, {97, 84}, {163, 81}, {166, 80}}}));
  EXPECT_EQ(corner_cross_product(faces[4]), -9);
  Screen s;
  const ColumnWindows none{};
  fill_textured_face(s.m, faces[4], {0, &none, nullptr, 0});
  EXPECT_EQ(s.extent().pixels, 0);
}

TEST(FaceFiller, DegenerateCorners) {
  const ColumnWindows none{};
  // Collinear first three corners: cross product 0 counts as visible.
  EXPECT_TRUE(face_visible(face_with({{{10, 10}, {20, 10}, {30, 10}, {20, 30}}}, kFullStars)));
  // Four corners in one column: one column walked with h = 0.
  Screen one;
  fill_textured_face(one.m, face_with({{{50, 10}, {50, 20}, {50, 30}, {50, 40}}}, kFullStars), {0, &none, nullptr, 0});
  EXPECT_EQ(one.extent().pixels, 0);
  // Corners 0 and 3 share the smallest column: corner 0 is the leftmost; the
  // backward edge (0 -> 3) is vertical and switched after the first column.
  const FaceRecord square = face_with({{{40, 10}, {80, 10}, {80, 50}, {40, 50}}}, kFullStars);
  FaceFill fill;
  EXPECT_EQ(find_leftmost_corner(square, fill), 0);
  const FaceRecord rolled = face_with({{{40, 50}, {40, 10}, {80, 10}, {80, 50}}}, kFullStars);
  EXPECT_EQ(find_leftmost_corner(rolled, fill), 0);
  Screen s;
  fill_textured_face(s.m, square, {0, &none, nullptr, 0});
  const Screen::Extent e = s.extent();
  EXPECT_EQ(e.x0, 41);
  EXPECT_EQ(e.x1, 79);
  EXPECT_EQ(e.y0, 10);
  EXPECT_EQ(e.y1, 49);
}

TEST(FaceFiller, WindowsLeaveOutAOrCAndShowThePictureInB) {
  Sheet picture{};
  picture.fill(250);
  const FaceRecord f0 = faces_at({})[0];
  ColumnWindows w;
  w.a = {100, 104};
  w.b = {100, 130};  // overlaps A and C: they win
  w.c = {126, 128};
  Screen s;
  fill_textured_face(s.m, f0, {0, &w, picture.data(), picture.size()});
  for (int x = 86; x <= 170; ++x) {
    const std::uint8_t top = s.at(x, 100);
    if (w.a.contains(x) || w.c.contains(x)) {
      ASSERT_EQ(top, 0) << x;
    } else if (w.b.contains(x)) {
      ASSERT_EQ(top, 250) << x;
    } else {
      ASSERT_NE(top, 250) << x;
      ASSERT_NE(top, 0) << x;
    }
  }
  // A short picture: beyond its bytes, window B shows the face's own texture
  // at the same texel (the sheet row 40 starts at byte 10240).
  Screen part, plain;
  w.a = w.c = {};
  fill_textured_face(part.m, f0, {0, &w, picture.data(), 256 * 40});
  fill_textured_face(plain.m, f0, {0, &none_windows(), nullptr, 0});
  EXPECT_EQ(part.at(110, 80), 250);                     // texel row 4
  EXPECT_EQ(part.at(110, 150), plain.at(110, 150));     // texel row 108
}

TEST(FaceFiller, ColumnsAcrossThePicturesEndAndTheSheetsEndTakeEachTexelFromItsOwnSource) {
  // Window B over the whole face, and a picture in a colour the ramp texture
  // never has: a texel shows the picture, the face's texture at the same
  // address, or colour 0 past the sheet.
  Sheet picture{};
  picture.fill(250);
  ColumnWindows b_everywhere;
  b_everywhere.b = {0, 255};
  struct Face {
    std::array<TexturePoint, 4> texture;
    bool address_grows_down;  // so the sources follow in that order down a column
    std::size_t short_picture;  // bytes of a picture that ends inside the face
    const char* what;
  };
  const Face faces[] = {
      {{{{-20, 100}, {60, 100}, {60, 250}, {-20, 250}}}, true, 256 * 140 + 77, "rows 100 to 250, u from -20 into the row before"},
      {{{{0, -40}, {200, -40}, {200, 60}, {0, 60}}}, false, 256 * 20 + 77, "rows -40 to 60: the addresses wrap round at 64 KB"},
  };
  for (const Face& face : faces) {
    const FaceRecord f = face_with({{{40, 10}, {120, 10}, {120, 110}, {40, 110}}}, face.texture);
    Screen plain;
    fill_textured_face(plain.m, f, {0, &none_windows(), nullptr, 0});
    for (std::size_t bytes : {std::size_t{0}, face.short_picture, kSheetBytes}) {
      Screen s;
      fill_textured_face(s.m, f, {0, &b_everywhere, picture.data(), bytes});
      int from_picture = 0, past_the_sheet = 0;
      for (int x = 41; x < 120; ++x) {
        int stage = 0;
        for (int y = 10; y < 110; ++y) {
          const std::uint8_t got = s.at(x, y), texture = plain.at(x, y);
          const int here = got == 250 ? 0 : texture != 0 ? 1 : 2;
          if (face.address_grows_down) {
            ASSERT_GE(here, stage) << face.what << ", " << bytes << " at " << x << "," << y;
          }
          stage = here;
          if (here == 0) {
            ASSERT_NE(texture, 0) << face.what << ", " << bytes << ": the picture only inside the sheet, at " << x
                                  << "," << y;
            ++from_picture;
          } else {
            ASSERT_EQ(got, texture) << face.what << ", " << bytes << " at " << x << "," << y;
            past_the_sheet += here == 2;
          }
        }
      }
      EXPECT_GT(past_the_sheet, 0) << face.what;
      if (bytes == 0) {
        EXPECT_EQ(from_picture, 0) << face.what;
      } else if (bytes == kSheetBytes) {
        EXPECT_EQ(from_picture, s.extent().pixels) << face.what << ": every texel inside the sheet";
      } else {
        EXPECT_GT(from_picture, 0) << face.what << ", " << bytes;
        EXPECT_LT(from_picture, s.extent().pixels) << face.what << ", " << bytes;
      }
    }
  }
}

TEST(FaceFiller, ColumnsOffScreenAreSkippedButStillStepped) {
  const ColumnWindows none{{-900, -900}, {-900, -900}, {-900, -900}};
  // A face from column -20 to 300: only 0 to 255 are drawn, and a column's
  // rows match those of the same face drawn whole further right.
  const FaceRecord wide = face_with({{{-20, 20}, {300, 40}, {300, 80}, {-20, 60}}}, kFullStars);
  Screen s;
  fill_textured_face(s.m, wide, {0, &none, nullptr, 0});
  const Screen::Extent e = s.extent();
  EXPECT_EQ(e.x0, 0);
  EXPECT_EQ(e.x1, 255);
  // Column 0 is the 21st column past the leftmost corner: its top edge row
  // is floor(20 + 20 * 20 / 320) = 21.
  EXPECT_EQ(s.at(0, 20), 0);
  EXPECT_NE(s.at(0, 21), 0);
  // With all six bounds at 0, as through the first phase, column 0 lies in
  // windows A and C.
  Screen zero;
  const ColumnWindows at_zero{};
  fill_textured_face(zero.m, wide, {0, &at_zero, nullptr, 0});
  EXPECT_EQ(zero.extent().x0, 1);
}

}  // namespace
