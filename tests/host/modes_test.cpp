// Every video mode the programs use, on the headless front end: each frame
// and each canvas is checked pixel by pixel against a picture computed from
// the program's own pattern, independently of the VGA.
#include <gtest/gtest.h>

#include "tests/host/file_readers.h"
#include "host/canvas.h"
#include "host/outputs/still_folder.h"
#include "tests/host/image_compare.h"
#include "tests/host/mode_program.h"
#include "tests/host/run_support.h"

namespace host {
namespace {

// One run writes the trace, the frame PNGs and the canvas PNGs; the checks afterwards only read
// those files. The trace ties them together, since the number of the frame that follows a mode's
// marker picks both pictures.
TEST(HostModes, EveryModeShowsItsPatternPixelForPixel) {
  host_test::TempDir dir("modes");
  host_test::RunOutcome r = host_test::run_host(
      host_test::mode_program, {"--headless", "--data", dir.path().string(), "--trace", (dir / "t").string(), "--png",
                                (dir / "png").string(), "--canvas", (dir / "canvas").string()});
  ASSERT_EQ(r.exit_code, 0) << r.errors;

  std::vector<std::string> lines = host_test::read_lines(dir / "t");
  for (const host_test::ModeExpectation& mode : host_test::expected_mode_frames()) {
    SCOPED_TRACE("mode " + mode.name);
    auto marker = std::find(lines.begin(), lines.end(), "mode " + mode.name);
    ASSERT_NE(marker, lines.end());
    std::vector<host_test::TraceFrame> after = host_test::trace_frames({marker + 1, lines.end()});
    ASSERT_FALSE(after.empty());
    // Later frames may already belong to the next mode, so only the first one after the marker is
    // used.
    const host_test::TraceFrame& f = after.front();
    EXPECT_EQ(f.size, std::to_string(mode.width) + "x" + std::to_string(mode.height));
    EXPECT_EQ(f.rate, mode.rate);
    EXPECT_EQ(f.start, mode.start);

    host_test::Png frame = host_test::read_png(still_path(dir / "png", "frame", f.number));
    ASSERT_EQ(frame.error, "");
    // The sizes are asserted first because compare_images sees only byte counts, and 320x400 holds
    // as many as 400x320.
    ASSERT_EQ(frame.width, mode.width);
    ASSERT_EQ(frame.height, mode.height);
    EXPECT_EQ(host_test::compare_images(frame.rgb, mode.rgb, mode.width), "");

    const Canvas canvas = host_test::expected_canvas(mode);
    host_test::Png shown = host_test::read_png(still_path(dir / "canvas", "canvas", f.number));
    ASSERT_EQ(shown.error, "");
    // With the width fixed, the byte count that compare_images checks settles the height as well.
    ASSERT_EQ(shown.width, kCanvasWidth);
    EXPECT_EQ(host_test::compare_images(shown.rgb, canvas.rgb, kCanvasWidth), "");
  }
}

}  // namespace
}  // namespace host
