/*
 * Renders a displayed frame as one line of trace text, using integer arithmetic alone until the
 * digits are printed.
 */
#include "host/trace_writer.h"

#include <cinttypes>
#include <cstdio>

#include "host/crc32.h"

namespace host {

std::string format_seconds(pc::Picos t) {
  // Adding half a microsecond first rounds to nearest: 1,500,000 ps becomes 2 and prints as
  // 0.000002.
  std::uint64_t micros = (t + pc::kPicosPerMicro / 2) / pc::kPicosPerMicro;
  char text[48];
  std::snprintf(text, sizeof text, "%" PRIu64 ".%06" PRIu64, micros / 1'000'000, micros % 1'000'000);
  return text;
}

std::string frame_trace_line(const pc::FrameImage& frame) {
  // Refresh rate in millihertz: 10^15 / period in picoseconds, rounded.
  std::uint64_t millihertz = frame.frame_period ? (1'000'000'000'000'000ull + frame.frame_period / 2) / frame.frame_period : 0;
  std::uint32_t crc = crc32(frame.rgb.data(), frame.rgb.size());
  char text[160];
  // The remainder is zero-padded: 70,086 millihertz prints as 70.086, and a zero period as 0.000.
  std::snprintf(text, sizeof text, "frame %" PRIu64 " %s %dx%d %" PRIu64 ".%03" PRIu64 " %04" PRIX32 " %08" PRIX32,
                frame.number, format_seconds(frame.display_time).c_str(), frame.width, frame.height,
                millihertz / 1000, millihertz % 1000, frame.start_address, crc);
  return text;
}

}  // namespace host
