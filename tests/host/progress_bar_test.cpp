/*
 * Checks the text of the progress line against exact strings, from a show that has not begun to
 * one past its stated length.
 */
#include "host/progress_bar.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(ProgressBar, LineShowsTimeFramesSpeedAndABarWhenTheLengthIsKnown) {
  struct Case {
    pc::Picos show;
    std::uint64_t frames;
    double wall;
    std::optional<pc::Picos> total;
    const char* line;
  };
  const pc::Picos s = pc::kPicosPerSecond;
  // Speed is show time over wall time: 12.5 s in 0.5 s gives 25.0x, and zero wall time leaves it
  // out. 5 s of 20 s fills 7 of 30 cells (7.5 cut down); 25 s of 20 s stays at 100%.
  const Case cases[] = {
      {0, 0, 0.0, std::nullopt, "    0.00 s        0 frames"},
      {12 * s + s / 2, 875, 0.5, std::nullopt, "   12.50 s      875 frames     25.0x"},
      {5 * s, 350, 1.0, 20 * s, "    5.00 s      350 frames      5.0x  [#######.......................]  25%"},
      {25 * s, 1750, 2.0, 20 * s, "   25.00 s     1750 frames     12.5x  [##############################] 100%"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressBar::format(c.show, c.frames, c.wall, c.total), c.line);
}

}  // namespace
}  // namespace host
