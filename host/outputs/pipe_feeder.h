#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/outputs/file_identity.h"

namespace host {

// Writes into a pipe (or terminal, or socket) from a thread of its own, so
// that the run never waits on one reader while that reader waits on another
// output: an encoder reading the video and the sound through two pipes
// opens, takes and finishes each when it likes. The bytes wait in a queue
// of at most `max_queued` bytes; only a reader that falls that far behind
// holds the run back, and after a stop signal nothing does.
//
// Once a stop signal has come, finish() gives up on a pipe whose reader
// does not take what is left: at the next signal, or when the reader has
// taken nothing for kStallLimit. The pipe is then closed as it is.
//
// A run that waits for a named pipe nobody has opened for kReaderWait says
// so once, through the notice set with set_reader_wait_notice.
class PipeFeeder {
 public:
  static constexpr std::chrono::seconds kStallLimit{5};
  static constexpr std::chrono::seconds kReaderWait{1};

  // Called on the waiting thread (the run's, in write() or finish()), once
  // per named pipe, with the pipe's identity. Set while no feeder waits.
  static void set_reader_wait_notice(std::function<void(const FileIdentity&)> notice);

  enum class Start {
    kOpen,             // `fd` is the open pipe
    kWhenReaderComes,  // `fd` is a named pipe without a reader yet (an O_PATH descriptor)
  };
  // Takes `fd` over (and makes it non-blocking). A named pipe that has no
  // reader yet is opened for writing from the feeder's thread as soon as one
  // opens it.
  explicit PipeFeeder(int fd, Start start = Start::kOpen, std::size_t max_queued = 64u << 20);
  // Without finish(), gives up on what is still queued: a run that failed.
  ~PipeFeeder();
  PipeFeeder(const PipeFeeder&) = delete;
  PipeFeeder& operator=(const PipeFeeder&) = delete;

  // Queues the bytes. Returns the errno of the first failed write (or of the
  // open), 0 while all is well (a failure is reported from the next call).
  int write(const void* data, std::size_t size);
  // No more bytes: the pipe closes once everything queued is written.
  void end();
  // end(), then waits until the pipe is closed: everything written, a write
  // failed, or given up on after a stop signal (see above). The errno of the
  // first failure or 0. Safe to call twice.
  int finish();
  // Why finish() gave up on the pipe, or "" when it did not.
  std::string given_up() const;

 private:
  void run();
  bool open_when_reader_comes();
  int write_out(const std::vector<std::uint8_t>& chunk);
  void note_progress();
  // Gives the notice when this pipe has waited long enough for its reader.
  void tell_if_no_reader(std::unique_lock<std::mutex>& lock);

  int fd_;
  bool awaiting_reader_;
  std::size_t max_queued_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<std::uint8_t>> queue_;
  std::size_t queued_ = 0;
  bool ending_ = false;
  bool done_ = false;  // the thread has closed the pipe
  int error_ = 0;
  std::string given_up_;
  std::atomic<bool> give_up_{false};
  std::atomic<bool> opened_{false};
  std::atomic<std::int64_t> last_progress_{0};  // steady clock, nanoseconds
  std::optional<FileIdentity> named_;  // a named pipe awaiting its reader
  std::int64_t started_ = 0;           // steady clock, nanoseconds
  bool told_ = false;                  // the notice was given
  std::thread thread_;
};

}  // namespace host
