/*
 * Starts an executable in a child process by replacing that child's image through execv, and
 * offers a setup step that gives up root first.
 */
#include "tests/host/program_process.h"

#include <grp.h>
#include <unistd.h>

#include <cstdio>

namespace host_test {

ProgramProcess::ProgramProcess(const std::string& program, const std::vector<std::string>& args,
                               const std::function<void()>& setup)
    : ChildProcess(setup, [&program, &args] {
        std::vector<std::string> words{program};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // These pointers lead into the strings of words, so words must not change before execv,
        // which returns only when it fails.
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        std::perror(program.c_str());
        return 127;
      }) {}

ProcessOutcome run_process(const std::string& program, const std::vector<std::string>& args,
                           const std::function<void()>& setup, std::chrono::seconds limit) {
  return ProgramProcess(program, args, setup).wait(limit);
}

void become_nobody() {
  if (geteuid() != 0) return;
  // The groups go before the user: once setuid has given up root, the process may no longer change
  // them.
  if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(99);
}

}  // namespace host_test
