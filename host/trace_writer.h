#pragma once
#include <filesystem>
#include <string>

#include "host/output_file.h"
#include "platform/vga/frame_image.h"

namespace host {

// "frame N T WxH R S C": frame number from 1, display time in seconds with
// six decimals, visible pixels x scan lines, refresh rate in Hz with three
// decimals, latched start address in hex, CRC-32 of the RGB bytes in hex.
// All from integers, rounded to nearest, so two runs print the same text.
std::string frame_trace_line(const pc::FrameImage& frame);

// "s.ssssss" for a time in picoseconds, rounded to the nearest microsecond.
std::string format_seconds(pc::Picos t);

// The --trace file: one line per displayed frame and the programs' own lines,
// in the order they happen.
class TraceWriter {
 public:
  explicit TraceWriter(const std::filesystem::path& path) : file_(path) {}
  void line(const std::string& text) { file_.write(text + "\n"); }
  void frame(const pc::FrameImage& f) { line(frame_trace_line(f)); }
  void close() { file_.close(); }

 private:
  OutputFile file_;
};

}  // namespace host
