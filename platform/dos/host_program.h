#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/machine.h"

namespace pc {

// A program that DOS load-and-execute (4B00h) runs: a host executable, started
// as a child process while the emulated PC keeps running in real time.
//
// The interrupt F0h channel: the child finds in its environment
//   DEMO_INT_F0_FD=3
// naming its end of a stream socket (file descriptor 3). Each request is two
// bytes, AL then AH; the answer is two bytes, AL then AH of AX after the
// interrupt. Requests are served in order, one at a time, by whatever vector
// F0h holds at that moment, exactly as a software interrupt `int F0h` would
// be. With nothing installed at F0h the answer is the request unchanged.
class HostProgram {
 public:
  static constexpr int kChannelFd = 3;
  static constexpr const char* kChannelVariable = "DEMO_INT_F0_FD";

  struct Start {
    std::unique_ptr<HostProgram> program;  // null on failure
    std::uint16_t dos_error = 0;           // DOS error code on failure
    std::string why;                       // one line for the host on failure
  };
  // Starts `file` (an absolute path) with `arguments` after argv[0], in the
  // folder `working_directory`, with the host's environment plus the channel
  // variable. No shell is involved: the file itself is executed.
  static Start start(const std::filesystem::path& file, const std::filesystem::path& working_directory,
                     const std::vector<std::string>& arguments);

  // Lets the machine run, in steps of about 1 ms and never ahead of the wall
  // time since the wait began, until the child ends (normally, by a crash or
  // killed), serving each channel request through `serve` (AX in, AX out).
  // Returns the child's exit status: its code, or 128 + signal.
  int wait(Machine& machine, const std::function<std::uint16_t(std::uint16_t)>& serve);

  // A child still running (the run was stopped meanwhile) is ended and reaped.
  ~HostProgram();
  HostProgram(const HostProgram&) = delete;
  HostProgram& operator=(const HostProgram&) = delete;

 private:
  HostProgram(int pid, int channel) : pid_(pid), channel_(channel) {}
  bool reap(bool block);
  void serve_requests(const std::function<std::uint16_t(std::uint16_t)>& serve);

  int pid_;
  int channel_;  // our end of the socket; -1 once the child closed its end
  bool ended_ = false;
  int status_ = 0;
  std::vector<std::uint8_t> pending_;
};

}  // namespace pc
