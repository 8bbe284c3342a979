#include "host/output_file.h"

#include <cerrno>
#include <cstring>

#include "host/host_error.h"

namespace host {

OutputFile::OutputFile(const std::filesystem::path& path) : path_(path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    errno = EISDIR;
    fail("cannot write");
  }
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) fail("cannot write");
}

OutputFile::~OutputFile() {
  if (file_) std::fclose(file_);
}

void OutputFile::fail(const char* what) {
  int err = errno;
  throw HostError(std::string(what) + " '" + path_.string() + "': " + (err ? std::strerror(err) : "write failed"));
}

void OutputFile::write(const void* data, std::size_t size) {
  if (!file_) return;
  errno = 0;
  if (size && std::fwrite(data, 1, size, file_) != size) fail("cannot write");
}

void OutputFile::write_at(std::uint64_t offset, const void* data, std::size_t size) {
  if (!file_) return;
  errno = 0;
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) fail("cannot seek in");
  write(data, size);
  if (std::fseek(file_, 0, SEEK_END) != 0) fail("cannot seek in");
}

void OutputFile::flush() {
  if (file_ && std::fflush(file_) != 0) fail("cannot write");
}

void OutputFile::close() {
  if (!file_) return;
  std::FILE* f = file_;
  file_ = nullptr;
  errno = 0;
  if (std::fclose(f) != 0) fail("cannot write");
}

}  // namespace host
