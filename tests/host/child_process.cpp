/*
 * Runs a function in a forked child and carries its standard error to the parent through a pipe.
 * Reading the first line and waiting for the end share one deadline-bound read loop and one
 * buffer, so text read past the first line is kept for the wait. Once the wait has reaped the
 * child, the destructor and later calls leave its pid alone.
 */
#include "tests/host/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace host_test {

ChildProcess::ChildProcess(const std::function<void()>& setup, const std::function<int()>& body) {
  int errors[2];
  if (pipe(errors) != 0) return;
  // Output still buffered here would be copied into the child and printed twice.
  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    close(errors[0]);
    dup2(errors[1], STDERR_FILENO);
    close(errors[1]);
    if (setup) setup();
    const int code = body();
    std::fflush(nullptr);
    // Skips the exit handlers and static destructors inherited from the test, hence the explicit
    // flush before it.
    _exit(code);
  }
  // While the parent held a writing end, its reads would never reach end of file.
  close(errors[1]);
  errors_ = errors[0];
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (errors_ >= 0) close(errors_);
}

bool ChildProcess::running() const {
  if (pid_ <= 0 || reaped_) return false;
  siginfo_t info{};  // stays zero while the child runs
  // WNOWAIT leaves an ended child waitable, so wait() can still collect its status.
  return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

namespace {

// Reads what `fd` gives into `into` until `done` says so, the writers are
// gone, or `deadline` passes; false only for the deadline.
bool read_until(int fd, std::string& into, std::chrono::steady_clock::time_point deadline,
                const std::function<bool()>& done) {
  while (!done()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return true;
    into.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::string ChildProcess::first_error_line(std::chrono::milliseconds limit) {
  read_until(errors_, read_ahead_, std::chrono::steady_clock::now() + limit,
             [&] { return read_ahead_.find('\n') != std::string::npos; });
  // Without a newline this takes all there is: for an empty buffer, size() - 1 wraps to the
  // largest value and adding 1 gives 0.
  const std::size_t end = std::min(read_ahead_.find('\n'), read_ahead_.size() - 1) + 1;
  std::string line = read_ahead_.substr(0, end);
  read_ahead_.erase(0, end);
  return line;
}

ChildOutcome ChildProcess::wait(std::chrono::seconds limit) {
  ChildOutcome outcome;
  if (pid_ <= 0 || reaped_) return outcome;
  outcome.errors = std::exchange(read_ahead_, "");
  const bool late =
      !read_until(errors_, outcome.errors, std::chrono::steady_clock::now() + limit, [] { return false; });
  if (late) kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  reaped_ = true;
  // Tested first, so that a timeout is not reported as signal SIGKILL.
  if (late) {
    outcome.errors += "(killed: still running after " + std::to_string(limit.count()) + " s)\n";
  } else if (WIFEXITED(status)) {
    outcome.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    outcome.signal = WTERMSIG(status);
  }
  return outcome;
}

}  // namespace host_test
