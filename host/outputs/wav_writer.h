#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "host/outputs/output_file.h"

namespace host {

// A 16-bit PCM WAV file. The sizes in the header are patched whenever about
// a second of sound has been added and again on close, so a file cut short
// by an early stop is valid and one cut by a crash is valid up to its last
// patch. After a failed write (a full disk) the close leaves the whole
// sample frames the file holds, with the header saying so. Into a pipe (or
// any output that cannot seek) the header says the sizes are unknown, at
// their maximum, and is never rewritten.
class WavWriter {
 public:
  WavWriter(const std::filesystem::path& path, std::uint32_t rate_hz, int channels);
  void write(const std::int16_t* samples, std::size_t frames);
  // The sizes patched and the file ended (see OutputFile::end); then closed.
  void end();
  void close();
  // What was written goes out to the file now (see OutputFile::flush).
  void flush() { file_.flush(); }
  std::uint64_t frames_written() const { return frames_; }

 private:
  void patch_sizes();

  OutputFile file_;
  std::uint32_t rate_;
  int channels_;
  std::uint64_t frames_ = 0;
  std::uint64_t frames_at_patch_ = 0;
  bool ended_ = false;
  std::vector<std::uint8_t> bytes_;  // the samples turned little-endian, on a big-endian host
};

}  // namespace host
