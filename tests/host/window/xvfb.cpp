#include "tests/host/window/xvfb.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace host_test {

// Starts Xvfb on display `number` and waits until it accepts connections;
// false when it did not start (the number is taken, no Xvfb).
bool Xvfb::start(int number) {
  int fds[2];
  if (pipe(fds) != 0) {
    why_not_ = "no pipe";
    return false;
  }
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    std::string display = ":" + std::to_string(number);
    execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
           "tcp", nullptr);
    _exit(127);
  }
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    why_not_ = "cannot fork";
    return false;
  }
  // Xvfb writes its display number once it accepts connections.
  std::string written;
  pollfd p{fds[0], POLLIN, 0};
  while (poll(&p, 1, 15000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    written += c;
  }
  close(fds[0]);
  if (written != std::to_string(number)) {
    why_not_ = "Xvfb is not installed or did not start";
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return false;
  }
  return true;
}

Xvfb::Xvfb() {
  // A display number of this process's own, not the first free one: test
  // processes that start servers at the same moment would pick the same.
  int number = -1;
  for (int attempt = 0; attempt < 8 && number < 0; ++attempt) {
    int candidate = 100 + static_cast<int>((static_cast<unsigned>(getpid()) * 7u + attempt * 977u) % 5000u);
    if (start(candidate)) number = candidate;
  }
  if (number < 0) return;
  display_ = ":" + std::to_string(number);
  if (const char* d = std::getenv("DISPLAY")) {
    had_display_ = true;
    saved_display_ = d;
  }
  setenv("DISPLAY", display_.c_str(), 1);
}

void Xvfb::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

Xvfb::~Xvfb() {
  stop();
  if (display_.empty()) return;
  if (had_display_) {
    setenv("DISPLAY", saved_display_.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  if (const char* v = std::getenv(name)) {
    had_ = true;
    saved_ = v;
  }
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (had_) {
    setenv(name_.c_str(), saved_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

}  // namespace host_test
