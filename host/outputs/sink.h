#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace host {

// Where a format writer's bytes go: a file (FileSink) or a pipe, terminal
// or socket fed from a thread of its own (PipeSink). A sink keeps its first
// failure: after it every write does nothing, a trailer may still be
// patched in (write_at), and the caller asks once, through failure().
class Sink {
 public:
  virtual ~Sink() = default;

  // False for a pipe, a terminal or a socket: write_at does nothing there.
  virtual bool seekable() const = 0;
  // Appends `size` bytes made of records of `record` bytes each (0: the
  // write is one record). When the disk fills, a file keeps every record
  // that reached it whole and nothing of the one that did not.
  virtual void write(const void* data, std::size_t size, std::size_t record = 0) = 0;
  void write(const std::string& text) { write(text.data(), text.size()); }
  // Overwrites bytes at `offset` within what the file holds, after a failure
  // too, so that a header can say what the file kept.
  virtual void write_at(std::uint64_t /*offset*/, const void* /*data*/, std::size_t /*size*/) {}
  // What was written goes out now (a pipe writes as soon as it can anyway).
  virtual void flush() {}
  // The bytes the sink holds: after a failure, those the file kept.
  virtual std::uint64_t size() const = 0;
  // No more bytes: a file is written out and closed now, a pipe once its
  // reader has taken everything (see PipeSink).
  virtual void end() = 0;
  // Stops the sink for a reason of the writer's own; nothing more is written.
  virtual void fail(const std::string& why) = 0;
  // The first failure as one line, "cannot write 'PATH': REASON", or "".
  virtual std::string failure() const = 0;
};

// The line of an output that failed: "cannot write 'PATH': WHY", the reason
// an errno's words (or "write failed" for none) or a writer's own.
inline std::string cannot_write(const std::filesystem::path& path, const std::string& why) {
  return "cannot write '" + path.string() + "': " + why;
}
inline std::string cannot_write(const std::filesystem::path& path, int err) {
  return cannot_write(path, err ? std::strerror(err) : "write failed");
}

}  // namespace host
