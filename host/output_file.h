#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace host {

// A binary file written from the start, with every failure turned into a
// HostError that names the file and the reason.
class OutputFile {
 public:
  explicit OutputFile(const std::filesystem::path& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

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
};

}  // namespace host
