#include "host/outputs/trace_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/outputs/crc32.h"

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

// A frame sequence as the VGA names it, each frame checked against the CRC
// of its bytes read whole: lines redrawn with new ids, kept lines, a line
// that copies the one above and shares its id, a picture shown again, a new
// width, frames without ids and lines with id 0.
TEST(Trace, FrameCrcFollowsTheIdsAndMatchesTheWholeFramesCrc) {
  struct Step {
    const char* name;
    int width, height;
    std::vector<int> redraw;   // lines given new bytes and a new id (-1: every line)
    std::vector<int> copy;     // lines made copies of the line above, with its id
    bool new_picture = true;   // false: the picture id of the frame before
    bool ids = true;           // false: no line ids, picture id 0
    bool zero_line = false;    // line 1 given new bytes and id 0
  };
  const Step steps[] = {
      {"first frame", 320, 6, {-1}, {}},
      {"the same picture", 320, 6, {}, {}, false},
      {"one line redrawn", 320, 6, {2}, {}},
      {"a line copied from the line above", 320, 6, {}, {4}},
      {"the line above a copy redrawn, the copy again", 320, 6, {3}, {4}},
      {"the first and last lines", 320, 6, {0, 5}, {}},
      {"a new width", 256, 6, {-1}, {}},
      {"a new height", 256, 4, {-1}, {}},
      {"no ids", 256, 4, {1}, {}, true, false},
      {"ids again", 256, 4, {}, {}},
      {"id 0 on a line", 256, 4, {}, {}, true, true, true},
      {"id 0 on the line again, other bytes", 256, 4, {}, {}, true, true, true},
  };
  FrameCrc crc;
  pc::FrameImage f;
  std::uint64_t next_id = 1;
  std::uint32_t seed = 99;
  auto fill_line = [&](int y) {
    for (int i = 0; i < f.width * 3; ++i) {
      seed = seed * 1103515245u + 12345u;
      f.rgb[static_cast<std::size_t>(y * f.width * 3 + i)] = static_cast<std::uint8_t>(seed >> 24);
    }
  };
  for (const Step& s : steps) {
    if (s.width != f.width || s.height != f.height) {
      f.width = s.width;
      f.height = s.height;
      f.rgb.assign(static_cast<std::size_t>(s.width * s.height * 3), 0);
    }
    if (!s.ids) {
      f.line_ids.clear();
    } else if (f.line_ids.size() != static_cast<std::size_t>(f.height)) {
      f.line_ids.assign(static_cast<std::size_t>(f.height), 0);
      for (auto& id : f.line_ids) id = next_id++;
    }
    for (int y : s.redraw) {
      for (int line = y < 0 ? 0 : y; line < (y < 0 ? f.height : y + 1); ++line) {
        fill_line(line);
        if (s.ids) f.line_ids[static_cast<std::size_t>(line)] = next_id++;
      }
    }
    for (int y : s.copy) {
      std::copy_n(f.rgb.begin() + (y - 1) * f.width * 3, f.width * 3, f.rgb.begin() + y * f.width * 3);
      f.line_ids[static_cast<std::size_t>(y)] = f.line_ids[static_cast<std::size_t>(y) - 1];
    }
    if (s.zero_line) {
      f.line_ids[1] = 0;
      fill_line(1);
    }
    if (!s.ids) f.picture_id = 0;
    else if (s.new_picture) f.picture_id = next_id++;
    EXPECT_EQ(crc(f), crc32(f.rgb.data(), f.rgb.size())) << s.name;
  }
}

}  // namespace
}  // namespace host
