#pragma once
// A test's child process whose standard error the test reads: how it ends and
// what it said.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

namespace host_test {

struct ChildOutcome {
  int exit_code = -1;  // -1: killed by a signal, or it took too long
  int signal = 0;      // the signal that ended it
  std::string errors;  // what it wrote to standard error
};

class ChildProcess {
 public:
  // Forks; the child runs `setup` (a limit, a signal's disposition, another
  // user), then `body`, and exits with what `body` returns. Start it while
  // the test has no other thread: a child forked while another thread holds
  // a lock (the sanitizer's allocator) would wait for it forever.
  ChildProcess(const std::function<void()>& setup, const std::function<int()>& body);
  ~ChildProcess();  // kills the child if it still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  pid_t pid() const { return pid_; }
  bool running() const;
  // The first line the child writes to standard error, or what came of it
  // within `limit` (wait() then gives only the rest).
  std::string first_error_line(std::chrono::milliseconds limit);
  // Waits for the end; a child that has not ended after `limit` is killed.
  ChildOutcome wait(std::chrono::seconds limit = std::chrono::seconds(30));

 private:
  pid_t pid_ = -1;
  int errors_ = -1;         // the reading end of the child's standard error
  std::string read_ahead_;  // read past the first line
  bool reaped_ = false;
};

}  // namespace host_test
