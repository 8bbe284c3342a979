#pragma once
// A built program (showone, ...) run as a process of its own, as a user
// starts it: the test reads what it writes to standard error and sees how it
// ends.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/host/child_process.h"

namespace host_test {

using ProcessOutcome = ChildOutcome;

// Runs `program` with `args` (without the program's name); `setup` runs in
// the new process first (another user, other descriptors).
class ProgramProcess : public ChildProcess {
 public:
  ProgramProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::function<void()>& setup = {});
};

ProcessOutcome run_process(const std::string& program, const std::vector<std::string>& args,
                           const std::function<void()>& setup = {},
                           std::chrono::seconds limit = std::chrono::seconds(30));

// For `setup`: takes the rights of user and group 65534 when running as
// root, whom no mode keeps out (exits with 99 when it cannot).
void become_nobody();
inline constexpr uid_t kNobody = 65534;

}  // namespace host_test
