#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "host/outputs/sink.h"

namespace host {

// A 16-bit PCM WAV file over a sink. The sizes in the header are patched
// whenever about a second of sound has been added and again at the end, so
// a file cut short by an early stop is valid and one cut by a crash is valid
// up to its last patch. The samples are written as whole sample frames: after
// a failed write (a full disk) the file keeps the whole sample frames that
// reached it, and the last patch says so. Into a pipe (or any output that
// cannot seek) the header says the sizes are unknown, at their maximum, and
// is never rewritten.
class WavWriter {
 public:
  WavWriter(Sink& sink, std::uint32_t rate_hz, int channels);
  void write(const std::int16_t* samples, std::size_t frames);
  // The sizes patched to what the file holds: the last thing written.
  void finish() { patch_sizes(); }
  std::uint64_t frames_written() const { return frames_; }

 private:
  void patch_sizes();

  Sink& sink_;
  std::uint32_t rate_;
  int channels_;
  std::uint64_t frames_ = 0;
  std::uint64_t frames_at_patch_ = 0;
};

// A WAV file of its own at `path`, for tools and benchmarks: throws
// HostError when it cannot be opened, and from close() when it could not be
// written whole.
class WavFile {
 public:
  WavFile(const std::filesystem::path& path, std::uint32_t rate_hz, int channels);
  void write(const std::int16_t* samples, std::size_t frames) { wav_->write(samples, frames); }
  void close();

 private:
  std::unique_ptr<Sink> sink_;
  std::unique_ptr<WavWriter> wav_;
};

}  // namespace host
