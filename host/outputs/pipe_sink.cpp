/*
 * Joins the run's thread to one writer thread per pipe through a queue of byte chunks. write()
 * adds chunks and run() takes them out and writes them without blocking, while finish_together()
 * ends the pipes and watches over all of them at once. `mutex_` guards the queue, the flags and
 * the failure line, and `changed_` tells of their changes; `give_up_` is atomic because the writer
 * reads it without the lock. Every wait on a reader is cut into ticks, so that a stop signal or
 * `give_up_` is noticed soon.
 */
#include "host/outputs/pipe_sink.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "host/stop_signals.h"

namespace host {
namespace {

// How often a wait on the reader looks whether it should end.
constexpr auto kTick = std::chrono::milliseconds(20);

std::int64_t steady_now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

PipeSink::PipeSink(pc::UniqueFd fd, Start start, std::filesystem::path path,
                   std::function<void()> reader_wait_notice, std::size_t max_queued)
    : fd_(fd.release()), path_(std::move(path)), reader_wait_notice_(std::move(reader_wait_notice)),
      awaiting_reader_(start == Start::kWhenReaderComes), max_queued_(max_queued) {
  // An O_PATH descriptor takes no status flags, so a pipe still without a reader gets O_NONBLOCK
  // when open_when_reader_comes() opens it.
  if (!awaiting_reader_) {
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    opened_ = true;
  }
  note_progress();
  started_ = last_progress_;
  // Started last, since run() uses the fields set above at once.
  thread_ = std::thread([this] { run(); });
}

PipeSink::~PipeSink() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
    // `given_up_` stays false and no failure line is set, so this does not count as a pipe given
    // up on.
    if (!done_) give_up_ = true;
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
}

void PipeSink::note_progress() { last_progress_ = steady_now(); }

// Must be called with the lock held, and drops it during the notice so the writer can go on.
// `told_` is set before that, and callers must look at the state afresh afterwards.
void PipeSink::tell_if_no_reader(std::unique_lock<std::mutex>& lock) {
  if (told_ || opened_ || done_ || !awaiting_reader_ || !reader_wait_notice_) return;
  if (steady_now() - started_ < std::chrono::nanoseconds(kReaderWait).count()) return;
  told_ = true;
  lock.unlock();
  reader_wait_notice_();
  lock.lock();
}

void PipeSink::set_failure(std::string line) {
  if (failure_.empty()) failure_ = std::move(line);
}

// With a limit of 64 MiB and 60 MiB queued, a write of 8 MiB waits until at most 56 MiB are left,
// and one of 100 MiB until the queue is empty. After a stop signal the bytes are queued even
// beyond the limit.
void PipeSink::write(const void* data, std::size_t size, std::size_t /*record*/) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::unique_lock lock(mutex_);
  // A write larger than the queue still goes in, once the queue is empty.
  // After a stop signal the run is ending: it waits for no reader.
  while (failure_.empty() && !done_ && queued_ != 0 && queued_ + size > max_queued_ && !stop_signal()) {
    changed_.wait_for(lock, kTick);
    tell_if_no_reader(lock);
  }
  if (!failure_.empty() || ending_ || done_ || size == 0) return;
  queue_.emplace_back(bytes, bytes + size);
  queued_ += size;
  accepted_ += size;
  changed_.notify_all();
}

// Stops later writes only; the thread still writes what is already queued.
void PipeSink::fail(const std::string& why) {
  std::lock_guard lock(mutex_);
  set_failure(cannot_write(path_, why));
}

std::string PipeSink::failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

void PipeSink::end() {
  std::lock_guard lock(mutex_);
  ending_ = true;
  changed_.notify_all();
}

void PipeSink::finish_together(std::span<PipeSink* const> pipes) {
  for (PipeSink* pipe : pipes) pipe->end();
  std::optional<std::int64_t> stop_seen;  // when this wait first saw a stop signal
  for (;;) {
    PipeSink* open = nullptr;  // a pipe not closed yet
    for (PipeSink* pipe : pipes) {
      std::unique_lock lock(pipe->mutex_);
      pipe->tell_if_no_reader(lock);
      if (pipe->done_) continue;
      if (!open) open = pipe;
      const int signals = stop_signal_count();
      if (signals == 0 || pipe->give_up_) continue;
      const std::int64_t now = steady_now();
      if (!stop_seen) stop_seen = now;
      // Silence before the stop does not count. If the stop is seen at 10 s and the last bytes
      // went at 7 s, the pipe is given up at 15 s; bytes taken at 13 s move that to 18 s.
      const std::int64_t quiet = now - std::max(*stop_seen, pipe->last_progress_.load());
      const bool stalled = quiet >= std::chrono::nanoseconds(kStallLimit).count();
      if (signals < 2 && !stalled) continue;
      const std::string why = !pipe->opened_ ? "no reader opened it"
                              : signals >= 2 ? "a second signal came before its reader had taken it all"
                                             : "its reader took nothing for " + std::to_string(kStallLimit.count()) +
                                                   " s after the stop";
      // An earlier failure keeps its line, as set_failure() stores only the first.
      pipe->set_failure("cannot finish '" + pipe->path_.string() + "': " + why);
      pipe->given_up_ = true;
      pipe->give_up_ = true;
      pipe->changed_.notify_all();
    }
    if (!open) break;
    // Waits on one open pipe, for a tick at most, so the others are looked at again soon.
    std::unique_lock lock(open->mutex_);
    open->changed_.wait_for(lock, kTick, [&] { return open->done_; });
  }
  for (PipeSink* pipe : pipes)
    if (pipe->thread_.joinable()) pipe->thread_.join();
}

bool PipeSink::open_when_reader_comes() {
  // Opening the named pipe again through its descriptor, without blocking:
  // that fails until a reader has it open.
  const std::string name = "/proc/self/fd/" + std::to_string(fd_);
  const int named = fd_;
  // Left at -1 unless an open succeeds, which is how the end of this function tells failure or
  // giving up from success.
  fd_ = -1;
  for (;;) {
    int fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      fd_ = fd;
      break;
    }
    // ENXIO is the answer while no reader has the pipe open; it and EINTR lead to another try
    // after a tick.
    if (errno != ENXIO && errno != EINTR) {
      const int err = errno;
      std::lock_guard lock(mutex_);
      set_failure(cannot_write(path_, err));
      break;
    }
    std::unique_lock lock(mutex_);
    if (changed_.wait_for(lock, kTick, [&] { return give_up_.load(); })) break;
  }
  ::close(named);
  if (fd_ < 0) return false;
  opened_ = true;
  note_progress();
  return true;
}

// Also returns 0 when given up midway; run() then stops at its own look at `give_up_`.
int PipeSink::write_out(const std::vector<std::uint8_t>& chunk) {
  for (std::size_t done = 0; done < chunk.size() && !give_up_;) {
    // May take only a part: of 100,000 bytes a pipe with room for 65,536 can take that many, and
    // the other 34,464 follow once poll() finds room.
    ssize_t n = ::write(fd_, chunk.data() + done, chunk.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      note_progress();
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd_, POLLOUT, 0};
      poll(&p, 1, static_cast<int>(kTick.count()));
    } else if (!(n < 0 && errno == EINTR)) {
      // A write that returns 0 sets no errno, so EIO stands for it.
      return n < 0 ? errno : EIO;
    }
  }
  return 0;
}

void PipeSink::run() {
  if (!awaiting_reader_ || open_when_reader_comes()) {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return !queue_.empty() || ending_ || give_up_; });
      if (give_up_ || queue_.empty()) break;  // given up, or ending with everything written
      std::vector<std::uint8_t> chunk = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      const int failure = write_out(chunk);
      lock.lock();
      // Subtracted only after the write, so a chunk in the writer's hands still counts towards the
      // limit.
      queued_ -= chunk.size();
      changed_.notify_all();
      if (failure) {
        set_failure(cannot_write(path_, failure));
        break;
      }
    }
    queue_.clear();
    queued_ = 0;
    lock.unlock();
    ::close(fd_);
  }
  std::lock_guard lock(mutex_);
  // Reached on every path, even when the pipe was never opened, because finish_together() waits
  // for it.
  done_ = true;
  changed_.notify_all();
}

}  // namespace host
