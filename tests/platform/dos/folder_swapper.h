// Swaps two entries of a folder (renameat2's RENAME_EXCHANGE, one atomic
// step each) again and again on a thread of its own, until it goes.
// `during(min, max, step)` calls `step` while it swaps: for `min` of wall
// time from the first swap on, and further while `step` asks for more
// (returns true), but never past `max`.
#pragma once
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace pc::testing {

class FolderSwapper {
 public:
  FolderSwapper(const std::filesystem::path& folder, std::string a, std::string b)
      : fd_(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)), a_(std::move(a)), b_(std::move(b)) {
    thread_ = std::thread([this] {
      while (!stopping_.load(std::memory_order_relaxed))
        if (renameat2(fd_, a_.c_str(), fd_, b_.c_str(), RENAME_EXCHANGE) == 0)
          swaps_.fetch_add(1, std::memory_order_relaxed);
    });
  }
  ~FolderSwapper() { stop(); }

  template <typename Step>
  void during(std::chrono::milliseconds min, std::chrono::milliseconds max, Step step) {
    using Clock = std::chrono::steady_clock;
    const auto give_up = Clock::now() + max;
    while (swaps_.load() == 0 && Clock::now() < give_up) std::this_thread::yield();
    const auto enough = Clock::now() + min;
    for (bool more = true; Clock::now() < give_up && (more || Clock::now() < enough);) more = step();
  }
  // Stops swapping; returns how many swaps there were.
  long stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return swaps_.load();
  }

 private:
  int fd_;
  std::string a_, b_;
  std::atomic<bool> stopping_{false};
  std::atomic<long> swaps_{0};
  std::thread thread_;
};

}  // namespace pc::testing
