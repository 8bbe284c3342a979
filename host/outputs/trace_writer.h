#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/outputs/crc32.h"
#include "host/outputs/sink.h"
#include "platform/vga/frame_image.h"

namespace host {

// "frame N T WxH R S C": frame number from 1, display time in seconds with
// six decimals, visible pixels x scan lines, refresh rate in Hz with three
// decimals, latched start address in hex, CRC-32 of the RGB bytes in hex.
// All from integers, rounded to nearest, so two runs print the same text.
std::string frame_trace_line(const pc::FrameImage& frame);
// The same line with the CRC-32 given.
std::string frame_trace_line(const pc::FrameImage& frame, std::uint32_t crc);

// The CRC-32 of frame after frame's RGB bytes, computed again only for what
// changed: a frame with the picture id of the one before has its CRC; else
// each line's CRC is kept with the line's id, the CRCs of the lines are
// joined, and only a line with a new id (and not the id of the line above)
// is read. Frames without ids are read whole.
class FrameCrc {
 public:
  std::uint32_t operator()(const pc::FrameImage& frame);

 private:
  std::uint64_t picture_id_ = 0;
  std::uint32_t picture_crc_ = 0;
  std::optional<Crc32Pieces> lines_;
  std::vector<std::uint64_t> line_ids_;
  std::vector<std::uint32_t> line_crcs_;
};

// "s.ssssss" for a time in picoseconds, rounded to the nearest microsecond.
std::string format_seconds(pc::Picos t);

// The --trace file: one line per displayed frame and the programs' own lines,
// in the order they happen. Each line is one record, so a file cut short by
// a full disk keeps whole lines (see Sink::write).
class TraceWriter {
 public:
  explicit TraceWriter(Sink& sink) : sink_(sink) {}
  void line(const std::string& text) { sink_.write(text + "\n"); }
  void frame(const pc::FrameImage& f) { line(frame_trace_line(f, crc_(f))); }

 private:
  Sink& sink_;
  FrameCrc crc_;
};

}  // namespace host
