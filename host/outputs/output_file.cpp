/*
 * Writes a byte stream to a path, through a 64 KiB buffer when the descriptor seeks and through a
 * PipeFeeder otherwise. The constructor makes that choice once, and the other methods branch on
 * it. The first failed write to a file is remembered, and every later write() reports it again.
 * Ending the output drains the buffer and closes the file; close() goes on to collect the feeder's
 * result.
 */
#include "host/outputs/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/host_error.h"

namespace host {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;  // a write this large goes straight to the file

}  // namespace

OutputFile::OutputFile(const std::filesystem::path& path) : path_(path) {
  // Without blocking: a named pipe that has no reader yet is opened later,
  // by its feeder, when one comes.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0 && errno == ENXIO) {
    struct stat s {};
    if (stat(path.c_str(), &s) == 0 && S_ISFIFO(s.st_mode)) {
      int named = ::open(path.c_str(), O_PATH | O_CLOEXEC);
      if (named < 0) fail("cannot write", errno);
      feeder_ = std::make_unique<PipeFeeder>(named, PipeFeeder::Start::kWhenReaderComes);
      open_ = true;
      return;
    }
    errno = ENXIO;
  }
  if (fd < 0) fail("cannot write", errno);
  struct stat s {};
  seekable_ = fstat(fd, &s) == 0 && !S_ISFIFO(s.st_mode) && lseek(fd, 0, SEEK_CUR) != -1;
  open_ = true;
  if (!seekable_) {
    feeder_ = std::make_unique<PipeFeeder>(fd);
    return;
  }
  // write_out() takes EAGAIN for a failure, so the file goes back to blocking writes.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  buffer_.reserve(kBufferSize);
}

OutputFile::~OutputFile() {
  feeder_.reset();  // a pipe not closed by close() is given up on
  if (fd_ < 0) return;
  // The drain's result is dropped here, since a destructor must not throw; call close() to learn
  // of errors.
  if (!failure_) drain();
  ::close(fd_);
}

void OutputFile::fail(const char* what, int err) {
  throw HostError(std::string(what) + " '" + path_.string() + "': " + (err ? std::strerror(err) : "write failed"));
}

// On failure the file is cut back to the last whole write or record, but never below `keep`. Say
// 1000 bytes were on file, buffered writes end at 1100 and 1300, and the disk fills at 1250: the
// file is cut to 1100. With 100-byte records counted from 44, the cut is at 1244 instead, the
// larger of the two.
int OutputFile::write_out(const std::uint8_t* data, std::size_t size, std::uint64_t keep) {
  for (std::size_t done = 0; done < size;) {
    ssize_t n = ::write(fd_, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure_ = n < 0 ? errno : EIO;
      // The part of a write (or record) that did not reach the file whole goes again.
      const auto whole = std::upper_bound(ends_.begin(), ends_.end(), on_file_);
      if (whole != ends_.begin()) keep = std::max(keep, *(whole - 1));
      if (record_size_ && on_file_ >= records_from_)
        keep = std::max(keep, on_file_ - (on_file_ - records_from_) % record_size_);
      if (keep < on_file_ && ftruncate(fd_, static_cast<off_t>(keep)) == 0) on_file_ = keep;
      return failure_;
    }
    done += static_cast<std::size_t>(n);
    on_file_ += static_cast<std::uint64_t>(n);
  }
  return 0;
}

int OutputFile::drain() {
  if (buffer_.empty()) return 0;
  int err = write_out(buffer_.data(), buffer_.size(), on_file_);
  // Cleared after a failure too, so the lost bytes are not tried again.
  buffer_.clear();
  ends_.clear();
  return err;
}

void OutputFile::write(const void* data, std::size_t size) {
  if (!open_) return;
  if (feeder_) {
    if (int err = feeder_->write(data, size)) fail("cannot write", err);
    return;
  }
  if (failure_) fail("cannot write", failure_);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // With 60000 bytes held, 10000 more would pass 65536: the held ones go out first, then the new
  // ones are buffered.
  if (buffer_.size() + size > kBufferSize) {
    if (int err = drain()) fail("cannot write", err);
    if (size >= kBufferSize) {
      if (int err = write_out(bytes, size, on_file_)) fail("cannot write", err);
      return;
    }
  }
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  // on_file_ moves only when the buffer drains, so this sum is the write's end as a file offset.
  ends_.push_back(on_file_ + buffer_.size());
}

void OutputFile::write_at(std::uint64_t offset, const void* data, std::size_t size) {
  if (fd_ < 0 || feeder_) return;
  // The range to patch may still be in the buffer, so that goes out first. pwrite leaves the file
  // position alone, and later writes go on at the end.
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

void OutputFile::end() {
  if (!open_) return;
  // Cleared before anything can throw, so a second call does not close the descriptor again.
  open_ = false;
  if (feeder_) {
    feeder_->end();
    return;
  }
  // An earlier failure was already thrown to the caller and is not reported twice.
  int err = failure_ ? 0 : drain();
  if (::close(fd_) != 0 && !err && !failure_) err = errno;
  fd_ = -1;
  if (err) fail("cannot write", err);
}

void OutputFile::close() {
  end();
  if (!feeder_ || waited_) return;
  // Set first, so that a repeated close() does nothing even if this one throws.
  waited_ = true;
  if (int err = feeder_->finish()) fail("cannot write", err);
  if (std::string why = feeder_->given_up(); !why.empty())
    throw HostError("cannot finish '" + path_.string() + "': " + why);
}

}  // namespace host
