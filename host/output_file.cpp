/*
 * Sends an output either through a 64 KiB buffer to plain write calls or, when the descriptor
 * cannot seek, through a feeder that takes every write. Errors are thrown with the path in the
 * message, except from the destructor, which drops them, so close() has to be called to learn of a
 * failed last write.
 */
#include "host/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/host_error.h"

namespace host {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;  // a write this large goes straight to the file

}  // namespace

OutputFile::OutputFile(const std::filesystem::path& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) fail("cannot write", errno);
  seekable_ = lseek(fd_, 0, SEEK_CUR) != -1;
  if (seekable_) {
    buffer_.reserve(kBufferSize);
  } else {
    feeder_ = std::make_unique<PipeFeeder>(fd_);
  }
}

OutputFile::~OutputFile() {
  // The feeder was built on this descriptor, so it must be gone before the descriptor is closed.
  feeder_.reset();  // what is queued still goes out before the file closes
  if (fd_ < 0) return;
  if (!failure_) drain();
  ::close(fd_);
}

void OutputFile::fail(const char* what, int err) {
  throw HostError(std::string(what) + " '" + path_.string() + "': " + (err ? std::strerror(err) : "write failed"));
}

int OutputFile::write_out(const std::uint8_t* data, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    ssize_t n = ::write(fd_, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The error stays set, so each later buffered write() throws it again instead of leaving a
      // gap in the file.
      failure_ = n < 0 ? errno : EIO;
      buffer_.clear();
      return failure_;
    }
    done += static_cast<std::size_t>(n);
    on_file_ += static_cast<std::uint64_t>(n);
  }
  return 0;
}

int OutputFile::drain() {
  if (buffer_.empty()) return 0;
  std::vector<std::uint8_t> pending;
  // write_out() clears buffer_ when it fails, so the bytes being written must live in another
  // vector meanwhile.
  pending.swap(buffer_);
  int err = write_out(pending.data(), pending.size());
  pending.clear();
  if (!failure_) buffer_.swap(pending);  // keeps the buffer's room
  return err;
}

void OutputFile::write(const void* data, std::size_t size) {
  if (fd_ < 0) return;
  if (feeder_) {
    if (int err = feeder_->write(data, size)) fail("cannot write", err);
    return;
  }
  if (failure_) fail("cannot write", failure_);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // With 65,000 bytes waiting, 1,000 more would make 66,000, over 65,536: the old bytes go out
  // first and the new ones are then buffered.
  if (buffer_.size() + size > kBufferSize) {
    if (int err = drain()) fail("cannot write", err);
    if (size >= kBufferSize) {
      if (int err = write_out(bytes, size)) fail("cannot write", err);
      return;
    }
  }
  buffer_.insert(buffer_.end(), bytes, bytes + size);
}

void OutputFile::write_at(std::uint64_t offset, const void* data, std::size_t size) {
  if (fd_ < 0 || feeder_) return;
  // The range may still be in the buffer, so that goes out first; pwrite then leaves the append
  // position alone.
  if (int err = drain()) fail("cannot write", err);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (std::size_t done = 0; done < size;) {
    ssize_t n = ::pwrite(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("cannot write", n < 0 ? errno : EIO);
    done += static_cast<std::size_t>(n);
  }
}

void OutputFile::flush() {
  if (fd_ < 0 || feeder_) return;  // the feeder writes as soon as it can anyway
  if (int err = drain()) fail("cannot write", err);
}

void OutputFile::cut(std::uint64_t size) {
  if (fd_ < 0 || feeder_ || size >= on_file_) return;
  buffer_.clear();
  if (ftruncate(fd_, static_cast<off_t>(size)) != 0) fail("cannot write", errno);
  on_file_ = size;
}

void OutputFile::close() {
  if (fd_ < 0) return;
  // A failure kept here was already thrown by the call that met it, so it is not thrown a second
  // time.
  int err = feeder_ ? feeder_->finish() : failure_ ? 0 : drain();
  if (::close(fd_) != 0 && !err && !failure_) err = errno;
  // Cleared before the throw, so that a second close() or the destructor does not close the
  // descriptor again.
  fd_ = -1;
  if (err) fail("cannot write", err);
}

}  // namespace host
