#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/child_link.h"

namespace pc {

// A program that DOS load-and-execute (4B00h) runs: a host executable, started
// as a child process while the emulated PC keeps running in real time.
//
// The interrupt F0h channel: the child finds in its environment
//   DEMO_INT_F0_FD=3
// naming its end of a stream socket (file descriptor 3). Each request is two
// bytes, AL then AH; the answer is two bytes, AL then AH of AX after the
// interrupt (see child_wait.h for how they are served).
class HostProgram : public ChildLink {
 public:
  static constexpr int kChannelFd = 3;
  static constexpr const char* kChannelVariable = "DEMO_INT_F0_FD";

  // Starts the file open as `file` as argv[0] `name` with `arguments` after
  // it, in the folder `working_directory`, with the host's environment plus
  // the channel variable. No shell is involved: the file itself is executed,
  // from its descriptor, so what runs is the file that was opened, whatever
  // its name leads to by then. A "#!" script is run by its interpreter as
  // /dev/fd/4, which stays open in it; any other program has standard input,
  // output and error and the channel, nothing else.
  static ChildStart start(int file, const std::string& name,
                          const std::filesystem::path& working_directory, const std::vector<std::string>& arguments);

  std::size_t receive(std::uint8_t* out, std::size_t room) override;
  std::size_t send(const std::uint8_t* bytes, std::size_t count) override;
  std::size_t answers_unread() override;
  std::optional<int> ended() override;
  void wait(std::chrono::nanoseconds timeout, bool for_requests, bool for_answers) override;

  // A child still running (the run was stopped meanwhile) is ended and reaped.
  ~HostProgram() override;
  HostProgram(const HostProgram&) = delete;
  HostProgram& operator=(const HostProgram&) = delete;

 private:
  HostProgram(int pid, int channel, int childs_end) : pid_(pid), channel_(channel), childs_end_(childs_end) {}
  bool reap(bool block);
  void close_channel();

  int pid_;
  int channel_;     // our end of the socket; -1 once the child closed its end
  int childs_end_;  // a copy of the child's end, to see how much of it is unread
  bool ended_ = false;
  int status_ = 0;
};

}  // namespace pc
