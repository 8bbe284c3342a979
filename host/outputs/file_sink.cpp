/*
 * Collects writes in a buffer along with their start and record size, and writes them out in
 * order. The first failure is kept as text rather than thrown, and from then on appended data is
 * ignored, so callers have to ask failure() for the outcome.
 */
#include "host/outputs/file_sink.h"

#include <unistd.h>

#include <cerrno>

namespace host {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;  // a write this large goes straight to the file

}  // namespace

FileSink::FileSink(pc::UniqueFd fd, std::filesystem::path path) : fd_(std::move(fd)), path_(std::move(path)) {
  buffer_.reserve(kBufferSize);
}

FileSink::~FileSink() {
  if (fd_ && failure_.empty()) drain();
}

void FileSink::failed(int err) {
  if (failure_.empty()) failure_ = cannot_write(path_, err);
}

void FileSink::fail(const std::string& why) {
  // Must come before the failure is set, since drain() does nothing once there is one; what was
  // waiting still reaches the file.
  drain();
  if (failure_.empty()) failure_ = cannot_write(path_, why);
  buffer_.clear();
  pending_.clear();
}

void FileSink::write_out(const std::uint8_t* data, const std::vector<Pending>& pending) {
  if (pending.empty()) return;
  const std::uint64_t first = pending.front().start;
  // The pending writes lie end to end, so the first start and the last end give the length of the
  // data.
  const std::uint64_t bytes = pending.back().start + pending.back().size - first;
  for (std::uint64_t done = 0; done < bytes;) {
    const ssize_t n = ::write(fd_.get(), data + done, static_cast<std::size_t>(bytes - done));
    if (n > 0) {
      done += static_cast<std::uint64_t>(n);
      on_file_ += static_cast<std::uint64_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    failed(n < 0 ? errno : EIO);
    // What reached the file is kept up to the end of its last whole record.
    std::uint64_t keep = first;
    for (const Pending& w : pending) {
      if (w.start >= on_file_) break;
      // A record size of 0 makes the whole write one record, kept entirely or not at all.
      const std::uint64_t record = w.record ? w.record : w.size;
      // For a write of 100 bytes from 0 in records of 30, with 70 on the file, 70 / 30 * 30 keeps
      // 60.
      const std::uint64_t whole = std::min(w.size, (on_file_ - w.start) / record * record);
      keep = w.start + whole;
      if (whole < w.size) break;
    }
    if (keep < on_file_ && ftruncate(fd_.get(), static_cast<off_t>(keep)) == 0) on_file_ = keep;
    return;
  }
}

void FileSink::drain() {
  if (!failure_.empty() || !fd_) return;
  write_out(buffer_.data(), pending_);
  buffer_.clear();
  pending_.clear();
}

void FileSink::write(const void* data, std::size_t size, std::size_t record) {
  if (!failure_.empty() || !fd_ || size == 0) return;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (buffer_.size() + size > kBufferSize) {
    drain();
    if (!failure_.empty()) return;
    if (size >= kBufferSize) {
      // The buffer was just drained, so this write starts exactly at on_file_.
      write_out(bytes, {Pending{on_file_, size, record}});
      return;
    }
  }
  // The start counts the bytes still waiting ahead of it: 500 on the file and 200 buffered give
  // 700.
  pending_.push_back(Pending{on_file_ + buffer_.size(), size, record});
  buffer_.insert(buffer_.end(), bytes, bytes + size);
}

void FileSink::write_at(std::uint64_t offset, const void* data, std::size_t size) {
  drain();
  // Only bytes already on the file can be replaced, so a patch reaching past the end, perhaps
  // after a cut, is dropped whole. An earlier failure alone does not prevent a patch.
  if (!fd_ || offset + size > on_file_) return;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::pwrite(fd_.get(), bytes + done, size - done, static_cast<off_t>(offset + done));
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (!(n < 0 && errno == EINTR)) {
      failed(n < 0 ? errno : EIO);
      return;
    }
  }
}

void FileSink::flush() { drain(); }

void FileSink::end() {
  if (!fd_) return;
  drain();
  // Ownership is released first, so the descriptor is not closed a second time on destruction; an
  // error from close counts as a failure unless one is already kept.
  if (::close(fd_.release()) != 0) failed(errno);
}

}  // namespace host
