#pragma once
// A built program (showone, ...) run as a process of its own, as a user
// starts it: the test reads what it writes to standard error and sees how it
// ends.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace host_test {

struct ProcessOutcome {
  int exit_code = -1;  // -1: killed by a signal, or it took too long
  int signal = 0;      // the signal that ended it
  std::string errors;  // what it wrote to standard error
};

class ProgramProcess {
 public:
  // Starts `program` with `args` (without the program's name); `setup` runs
  // in the new process first (another user, other descriptors). Start it
  // while the test has no other thread (see HostChild).
  ProgramProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::function<void()>& setup = {});
  ~ProgramProcess();  // kills the process if it still runs
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;
  pid_t pid() const { return pid_; }
  bool running() const;
  // Waits for the end; a process that has not ended after `limit` is killed.
  ProcessOutcome wait(std::chrono::seconds limit = std::chrono::seconds(30));

 private:
  pid_t pid_ = -1;
  int errors_ = -1;  // the reading end of its standard error
  bool reaped_ = false;
};

ProcessOutcome run_process(const std::string& program, const std::vector<std::string>& args,
                           const std::function<void()>& setup = {},
                           std::chrono::seconds limit = std::chrono::seconds(30));

// For `setup`: takes the rights of user and group 65534 when running as
// root, whom no mode keeps out (exits with 99 when it cannot).
void become_nobody();
inline constexpr uid_t kNobody = 65534;

}  // namespace host_test
