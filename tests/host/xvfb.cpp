/*
 * Starts an Xvfb child, reads its display number through a pipe and points DISPLAY at it; the
 * destructor ends the child and puts the old value back. ScopedEnv does the same save and restore
 * for one variable of any name.
 */
#include "xvfb.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace host_test {

Xvfb::Xvfb() {
  int fds[2];
  if (pipe(fds) != 0) {
    why_not_ = "no pipe";
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr);
    _exit(127);
  }
  // The parent must drop its write end, or a child that fails to start would never show as end of
  // file and the poll would run to its timeout.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    why_not_ = "cannot fork";
    return;
  }
  // Xvfb writes its display number once it accepts connections.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The 15 seconds apply to each byte, not to the whole number.
  while (poll(&p, 1, 15000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    why_not_ = "Xvfb is not installed or did not start";
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return;
  }
  display_ = ":" + number;
  if (const char* d = std::getenv("DISPLAY")) {
    had_display_ = true;
    saved_display_ = d;
  }
  setenv("DISPLAY", display_.c_str(), 1);
}

Xvfb::~Xvfb() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  // Empty when the constructor gave up before changing DISPLAY.
  if (display_.empty()) return;
  if (had_display_) {
    setenv("DISPLAY", saved_display_.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  // Saved before the change below, which may invalidate the pointer from getenv.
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
