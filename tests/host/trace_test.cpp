/*
 * Compares frame trace lines and formatted times with exact expected text, so a changed digit,
 * separator or rounding fails here.
 */
#include "host/trace_writer.h"

#include <gtest/gtest.h>

#include "host/crc32.h"

namespace host {
namespace {

TEST(Trace, FrameLineFormat) {
  pc::FrameImage f;
  f.number = 1;
  f.display_time = 0;
  f.frame_period = 14'268'198'000;  // 800 dots x 449 lines at 25.175 MHz
  f.width = 320;
  f.height = 400;
  f.start_address = 0;
  f.rgb.assign(320 * 400 * 3, 0);
  // Holds the eight hex digits and the terminating null, so the expected checksum comes from the
  // same pixel bytes as the line.
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08X", crc32(f.rgb.data(), f.rgb.size()));
  EXPECT_EQ(frame_trace_line(f), std::string("frame 1 0.000000 320x400 70.086 0000 ") + crc);

  f.number = 1050;
  f.display_time = 19'312'345'678'901;   // rounds up to ...679 us
  f.frame_period = 18'371'358'000;       // 578 lines at 31.47 kHz: 54.433 Hz
  f.width = 320;
  f.height = 487;
  f.start_address = 0x37F0;
  f.rgb = {1, 2, 3};
  EXPECT_EQ(frame_trace_line(f), "frame 1050 19.312346 320x487 54.433 37F0 55BC801D");
}

// A microsecond is 1'000'000 ps, so 499'999 still gives zero and 500'000 rounds up;
// 999'999'500'000 has to carry into the whole seconds.
TEST(Trace, SecondsRoundToTheNearestMicrosecond) {
  struct Case {
    pc::Picos t;
    const char* text;
  };
  const Case cases[] = {
      {0, "0.000000"},
      {499'999, "0.000000"},
      {500'000, "0.000001"},
      {999'999'500'000, "1.000000"},
      {3'600'000'000'000'000, "3600.000000"},
      {16'666'666'667, "0.016667"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_seconds(c.t), c.text) << c.t;
}

}  // namespace
}  // namespace host
