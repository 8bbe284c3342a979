#include "tests/host/program_process.h"

#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace host_test {

ProgramProcess::ProgramProcess(const std::string& program, const std::vector<std::string>& args,
                               const std::function<void()>& setup) {
  int errors[2];
  if (pipe(errors) != 0) return;
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    close(errors[0]);
    dup2(errors[1], STDERR_FILENO);
    close(errors[1]);
    if (setup) setup();
    execv(program.c_str(), argv.data());
    std::perror(program.c_str());
    _exit(127);
  }
  close(errors[1]);
  errors_ = errors[0];
}

ProgramProcess::~ProgramProcess() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (errors_ >= 0) close(errors_);
}

bool ProgramProcess::running() const {
  if (pid_ <= 0 || reaped_) return false;
  siginfo_t info{};  // stays zero while it runs
  return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

ProcessOutcome ProgramProcess::wait(std::chrono::seconds limit) {
  ProcessOutcome outcome;
  if (pid_ <= 0 || reaped_) return outcome;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool late = false;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{errors_, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
      late = true;
      break;
    }
    char buffer[4096];
    ssize_t n = read(errors_, buffer, sizeof buffer);
    if (n <= 0) break;
    outcome.errors.append(buffer, static_cast<std::size_t>(n));
  }
  if (late) kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  reaped_ = true;
  if (late) {
    outcome.errors += "(killed: still running after " + std::to_string(limit.count()) + " s)\n";
  } else if (WIFEXITED(status)) {
    outcome.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    outcome.signal = WTERMSIG(status);
  }
  return outcome;
}

ProcessOutcome run_process(const std::string& program, const std::vector<std::string>& args,
                           const std::function<void()>& setup, std::chrono::seconds limit) {
  return ProgramProcess(program, args, setup).wait(limit);
}

void become_nobody() {
  if (geteuid() != 0) return;
  if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(99);
}

}  // namespace host_test
