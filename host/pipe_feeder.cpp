/*
 * Passes blocks of bytes from callers to one thread that writes them to a descriptor in order.
 * write() copies a block into queue_, run() takes it out and writes it without holding mutex_, and
 * finish() sets ending_ and joins the thread. changed_ signals both new work and new room, so the
 * waits recheck their own conditions.
 */
#include "host/pipe_feeder.h"

#include <unistd.h>

#include <cerrno>

namespace host {

PipeFeeder::PipeFeeder(int fd, std::size_t max_queued) : fd_(fd), max_queued_(max_queued) {
  thread_ = std::thread([this] { run(); });
}

PipeFeeder::~PipeFeeder() { finish(); }

int PipeFeeder::write(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::unique_lock lock(mutex_);
  // A write larger than the queue still goes in, once the queue is empty.
  changed_.wait(lock, [&] { return error_ || queued_ == 0 || queued_ + size <= max_queued_; });
  if (error_) return error_;
  if (ending_ || size == 0) return 0;
  queue_.emplace_back(bytes, bytes + size);
  queued_ += size;
  changed_.notify_all();
  return 0;
}

int PipeFeeder::finish() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  return error_;
}

void PipeFeeder::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return !queue_.empty() || ending_; });
    if (queue_.empty()) return;  // ending, everything written
    std::vector<std::uint8_t> chunk = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    int failure = 0;
    for (std::size_t done = 0; done < chunk.size();) {
      ssize_t n = ::write(fd_, chunk.data() + done, chunk.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // A return of 0 sets no errno, so EIO stands in.
        failure = n < 0 ? errno : EIO;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    lock.lock();
    // Subtracted only now, so a block still being written counts towards max_queued_.
    queued_ -= chunk.size();
    if (failure) {
      error_ = failure;
      // Dropping the rest lets blocked writers wake and return error_.
      queue_.clear();
      queued_ = 0;
    }
    changed_.notify_all();
    if (failure) return;
  }
}

}  // namespace host
