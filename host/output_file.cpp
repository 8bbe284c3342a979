#include "host/output_file.h"

#include <unistd.h>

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
  seekable_ = lseek(fileno(file_), 0, SEEK_CUR) != -1;
  if (!seekable_) feeder_ = std::make_unique<PipeFeeder>(fileno(file_));
}

OutputFile::~OutputFile() {
  feeder_.reset();  // what is queued still goes out before the file closes
  if (file_) std::fclose(file_);
}

void OutputFile::fail(const char* what) {
  int err = errno;
  throw HostError(std::string(what) + " '" + path_.string() + "': " + (err ? std::strerror(err) : "write failed"));
}

void OutputFile::write(const void* data, std::size_t size) {
  if (!file_) return;
  errno = 0;
  if (feeder_) {
    if (int err = feeder_->write(data, size)) {
      errno = err;
      fail("cannot write");
    }
    return;
  }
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
  if (feeder_) return;  // the feeder writes as soon as it can anyway
  if (file_ && std::fflush(file_) != 0) fail("cannot write");
}

void OutputFile::close() {
  if (!file_) return;
  std::FILE* f = file_;
  file_ = nullptr;
  errno = 0;
  int err = feeder_ ? feeder_->finish() : 0;
  if (std::fclose(f) != 0 && !err) err = errno ? errno : EIO;
  if (err) {
    errno = err;
    fail("cannot write");
  }
}

}  // namespace host
