#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace host {

// Writes into a pipe (or terminal, or socket) from a thread of its own, so
// that the run never waits on one reader while that reader waits on another
// output: an encoder reading the video and the sound through two pipes
// takes each when it likes. The bytes wait in a queue of at most
// `max_queued` bytes; only a reader that falls that far behind holds the
// run back.
class PipeFeeder {
 public:
  explicit PipeFeeder(int fd, std::size_t max_queued = 64u << 20);
  ~PipeFeeder();  // finish()
  PipeFeeder(const PipeFeeder&) = delete;
  PipeFeeder& operator=(const PipeFeeder&) = delete;

  // Queues the bytes. Returns the errno of the first failed write, 0 while
  // all is well (a failure is reported from the next call after it).
  int write(const void* data, std::size_t size);
  // Waits until everything queued has been written (or a write failed) and
  // ends the thread; the errno of the first failure or 0. Safe to call twice.
  int finish();

 private:
  void run();

  int fd_;
  std::size_t max_queued_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<std::uint8_t>> queue_;
  std::size_t queued_ = 0;
  bool ending_ = false;
  int error_ = 0;
  std::thread thread_;
};

}  // namespace host
