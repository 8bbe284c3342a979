#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pc {

// A program that DOS 4B00h started, as the wait for it sees it: the stream its
// interrupt F0h requests arrive on and its answers leave by, and its end.
// Only wait() may block.
class ChildLink {
 public:
  virtual ~ChildLink() = default;
  // Up to `room` bytes that the child has sent and that have not been received
  // yet; 0 when there are none at the moment or the channel is closed.
  virtual std::size_t receive(std::uint8_t* out, std::size_t room) = 0;
  // Offers `count` answer bytes and returns how many the channel took. A
  // channel that nobody can read any more takes them all (they are lost).
  virtual std::size_t send(const std::uint8_t* bytes, std::size_t count) = 0;
  // Answer bytes the channel took that the child has not read yet.
  virtual std::size_t answers_unread() { return 0; }
  // The child's exit status once it has ended: its code, or 128 + signal.
  virtual std::optional<int> ended() = 0;
  // Blocks for at most `timeout` of wall time; returns sooner once the child
  // may have sent something (when `for_requests`), the channel may take more
  // answers (when `for_answers`) or the child may have ended.
  virtual void wait(std::chrono::nanoseconds timeout, bool for_requests, bool for_answers) = 0;
};

// The wall clock that the machine keeps pace with while a child runs.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual std::chrono::nanoseconds now() = 0;
};

// The host's monotonic clock.
WallClock& host_wall_clock();

// Starting a child: the link, or a DOS error code and one line for the host.
struct ChildStart {
  std::unique_ptr<ChildLink> child;  // null on failure
  std::uint16_t dos_error = 0;
  std::string why;
};
// Starts the file open as `file` (a descriptor the starter may use during the
// call only) with `arguments` after argv[0] (named `name`) in the folder
// `working_directory`.
using ChildStarter = std::function<ChildStart(int file, const std::string& name,
                                              const std::filesystem::path& working_directory,
                                              const std::vector<std::string>& arguments)>;

}  // namespace pc
