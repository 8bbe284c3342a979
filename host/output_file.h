#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "host/pipe_feeder.h"

namespace host {

// A binary file written from the start, with every failure turned into a
// HostError that names the file and the reason. An output that cannot seek
// (a pipe) is written through a PipeFeeder: writes never wait on its reader
// unless it falls far behind, and close() waits until it has taken it all.
class OutputFile {
 public:
  explicit OutputFile(const std::filesystem::path& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // False for a pipe, a terminal or a socket: write_at cannot be used.
  bool seekable() const { return seekable_; }
  void write(const void* data, std::size_t size);
  void write(const std::string& text) { write(text.data(), text.size()); }
  // Overwrites bytes at `offset` and returns to the end of the file.
  void write_at(std::uint64_t offset, const void* data, std::size_t size);
  void flush();
  // Flushes and closes; reports a failed final write. Safe to call twice.
  void close();
  const std::filesystem::path& path() const { return path_; }

 private:
  [[noreturn]] void fail(const char* what);

  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  bool seekable_ = false;
  std::unique_ptr<PipeFeeder> feeder_;  // when not seekable
};

}  // namespace host
