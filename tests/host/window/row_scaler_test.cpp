// Rows scaled for the window: each output pixel is the source pixel the
// canvas would take for it, whatever the two widths (wider, narrower, whole
// 8-pixel steps and tails), and nothing is written past the row.
#include "host/window/row_scaler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/canvas.h"

namespace host {
namespace {

TEST(RowScaler, EachOutputPixelIsTheCanvassSourcePixel) {
  const std::pair<int, int> widths[] = {{320, 624}, {640, 624}, {720, 624}, {360, 624}, {256, 624}, {320, 1248},
                                        {320, 1872}, {720, 1248}, {320, 7},  {1, 624},   {5, 3},     {624, 624},
                                        {320, 0},   {1000, 17}, {17, 1000}, {8, 8},     {9, 16}};
  std::mt19937 random(11);
  for (auto [source, picture] : widths) {
    SCOPED_TRACE(std::to_string(source) + " to " + std::to_string(picture));
    RowScaler scaler;
    scaler.prepare(source, picture);
    EXPECT_EQ(scaler.source(), source);
    EXPECT_EQ(scaler.picture(), picture);
    std::vector<std::uint32_t> in(static_cast<std::size_t>(source + RowScaler::kReadPast));
    for (std::uint32_t& p : in) p = static_cast<std::uint32_t>(random());
    std::vector<std::uint32_t> out(static_cast<std::size_t>(picture) + 1, 0xDEADBEEFu);
    scaler.scale(in.data(), out.data());
    for (int x = 0; x < picture; ++x)
      ASSERT_EQ(out[static_cast<std::size_t>(x)], in[static_cast<std::size_t>(canvas_source_index(x, source, picture))])
          << "pixel " << x;
    EXPECT_EQ(out.back(), 0xDEADBEEFu);
  }
}

TEST(RowScaler, PreparedAgainForOtherWidthsForgetsTheFirst) {
  RowScaler scaler;
  scaler.prepare(720, 624);
  scaler.prepare(320, 624);
  std::vector<std::uint32_t> in(320 + RowScaler::kReadPast);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint32_t>(i * 2654435761u);
  std::vector<std::uint32_t> out(624);
  scaler.scale(in.data(), out.data());
  for (int x = 0; x < 624; ++x)
    ASSERT_EQ(out[static_cast<std::size_t>(x)], in[static_cast<std::size_t>(canvas_source_index(x, 320, 624))]) << x;
}

}  // namespace
}  // namespace host
