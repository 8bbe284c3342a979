/*
 * Makes the trace's text line for a displayed frame and the CRC-32 that ends it. Times and rates
 * are worked out in integers, with half the divisor added before dividing. FrameCrc remembers the
 * last picture and each of its lines by id, so an id must change whenever its bytes do, or an old
 * CRC is printed.
 */
#include "host/outputs/trace_writer.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "host/outputs/crc32.h"

namespace host {

std::string format_seconds(pc::Picos t) {
  // 1,500,000 ps becomes 2 microseconds and prints as 0.000002.
  std::uint64_t micros = (t + pc::kPicosPerMicro / 2) / pc::kPicosPerMicro;
  char text[48];
  std::snprintf(text, sizeof text, "%" PRIu64 ".%06" PRIu64, micros / 1'000'000, micros % 1'000'000);
  return text;
}

std::string frame_trace_line(const pc::FrameImage& frame) {
  return frame_trace_line(frame, crc32(frame.rgb.data(), frame.rgb.size()));
}

// A period of 0 prints as 0.000 instead of being divided by. A period of 16,666,666,667 ps gives
// 60.000, where plain division would give 59.999.
std::string frame_trace_line(const pc::FrameImage& frame, std::uint32_t crc) {
  // Refresh rate in millihertz: 10^15 / period in picoseconds, rounded.
  std::uint64_t millihertz = frame.frame_period ? (1'000'000'000'000'000ull + frame.frame_period / 2) / frame.frame_period : 0;
  char text[160];
  std::snprintf(text, sizeof text, "frame %" PRIu64 " %s %dx%d %" PRIu64 ".%03" PRIu64 " %04" PRIX32 " %08" PRIX32,
                frame.number, format_seconds(frame.display_time).c_str(), frame.width, frame.height,
                millihertz / 1000, millihertz % 1000, frame.start_address, crc);
  return text;
}

std::uint32_t FrameCrc::operator()(const pc::FrameImage& frame) {
  if (frame.picture_id != 0 && frame.picture_id == picture_id_) return picture_crc_;
  const std::size_t lines = frame.line_ids.size();
  const std::size_t line_bytes = static_cast<std::size_t>(std::max(frame.width, 0)) * 3;
  std::uint32_t crc;
  // The line path reads rgb by offset, so it is taken only when the ids and the bytes match the
  // frame's size exactly.
  if (frame.height <= 0 || lines != static_cast<std::size_t>(frame.height) || line_bytes * lines != frame.rgb.size()) {
    crc = crc32(frame.rgb.data(), frame.rgb.size());
  } else {
    if (!lines_ || lines_->length() != line_bytes || lines_->count() != lines) {
      lines_.emplace(line_bytes, lines);
      // Id 0 means no id, so after a change of shape every line misses and is computed anew.
      line_ids_.assign(lines, 0);
      line_crcs_.assign(lines, 0);
    }
    for (std::size_t y = 0; y < lines; ++y) {
      const std::uint64_t id = frame.line_ids[y];
      if (id == 0 || id != line_ids_[y]) {
        line_crcs_[y] = y > 0 && id != 0 && id == frame.line_ids[y - 1]
                            ? line_crcs_[y - 1]
                            : crc32(frame.rgb.data() + y * line_bytes, line_bytes);
        line_ids_[y] = id;
      }
    }
    crc = lines_->join(line_crcs_.data());
  }
  picture_id_ = frame.picture_id;
  picture_crc_ = crc;
  return crc;
}

}  // namespace host
