#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "host/outputs/sink.h"
#include "platform/dos/unique_fd.h"

namespace host {

// Writes into a pipe (or terminal, or socket) from a thread of its own, so
// that the run never waits on one reader while that reader waits on another
// output: an encoder reading the video and the sound through two pipes
// opens, takes and finishes each when it likes. The bytes wait in a queue
// of at most `max_queued` bytes; only a reader that falls that far behind
// holds the run back, and after a stop signal nothing does.
//
// Once a stop signal has come, finish_together() gives up on each pipe
// whose reader does not take what is left: at the next signal, or when the
// reader has taken nothing for kStallLimit. The pipe is then closed as it
// is, and its failure says so.
//
// A run that waits for a named pipe nobody has opened for kReaderWait says
// so once, through the pipe's own notice.
class PipeSink : public Sink {
 public:
  static constexpr std::chrono::seconds kStallLimit{5};
  static constexpr std::chrono::seconds kReaderWait{1};

  enum class Start {
    kOpen,             // `fd` is the open pipe
    kWhenReaderComes,  // `fd` is a named pipe without a reader yet (an O_PATH descriptor)
  };
  // Takes `fd` over (and makes it non-blocking); `path` names it in
  // messages. A named pipe that has no reader yet is opened for writing from
  // the sink's thread as soon as one opens it. `reader_wait_notice`, when
  // given, is called once on the waiting thread (the run's) when the run has
  // waited kReaderWait for such a pipe's reader.
  PipeSink(pc::UniqueFd fd, Start start, std::filesystem::path path,
           std::function<void()> reader_wait_notice = nullptr, std::size_t max_queued = 64u << 20);
  // Without finish_together(), gives up on what is still queued: a run that failed.
  ~PipeSink() override;
  PipeSink(const PipeSink&) = delete;
  PipeSink& operator=(const PipeSink&) = delete;

  bool seekable() const override { return false; }
  // Queues the bytes; after a failure does nothing.
  void write(const void* data, std::size_t size, std::size_t record = 0) override;
  using Sink::write;
  std::uint64_t size() const override { return accepted_; }
  // No more bytes: the pipe closes once everything queued is written.
  void end() override;
  void fail(const std::string& why) override;
  std::string failure() const override;
  // Whether finish_together() gave up on the pipe (its failure says why).
  bool given_up() const { return give_up_ && given_up_; }

  // end() for each, then waits until every pipe is closed: everything
  // written, a write failed, or given up on after a stop signal, each on
  // its own (see above). Safe to call twice.
  static void finish_together(std::span<PipeSink* const> pipes);

 private:
  void run();
  bool open_when_reader_comes();
  int write_out(const std::vector<std::uint8_t>& chunk);
  void note_progress();
  // Gives the notice when this pipe has waited long enough for its reader.
  void tell_if_no_reader(std::unique_lock<std::mutex>& lock);
  void set_failure(std::string line);  // under the lock

  int fd_;
  std::filesystem::path path_;
  std::function<void()> reader_wait_notice_;
  std::uint64_t accepted_ = 0;
  bool awaiting_reader_;
  std::size_t max_queued_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<std::uint8_t>> queue_;
  std::size_t queued_ = 0;
  bool ending_ = false;
  bool done_ = false;  // the thread has closed the pipe
  std::string failure_;
  std::atomic<bool> given_up_{false};  // by finish_together(), not by the destructor
  std::atomic<bool> give_up_{false};
  std::atomic<bool> opened_{false};
  std::atomic<std::int64_t> last_progress_{0};  // steady clock, nanoseconds
  std::int64_t started_ = 0;           // steady clock, nanoseconds
  bool told_ = false;                  // the notice was given
  std::thread thread_;
};

}  // namespace host
