// Runs a piece of a test in a forked child process, for what must not touch
// the test itself: another user's rights, a mount namespace of its own.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace pc::testing {

struct ChildOutcome {
  int status = -1;   // as waitpid gives it
  std::string text;  // what the child wrote to its descriptor
  int exit_code() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

// `work(fd)` runs in the child, writes what the test is to see to `fd`, and
// returns the child's exit code.
template <typename Work>
ChildOutcome in_child(Work work) {
  ChildOutcome outcome;
  int ends[2];
  if (pipe(ends) != 0) return outcome;
  const pid_t pid = fork();
  if (pid == 0) {
    ::close(ends[0]);
    _exit(work(ends[1]));
  }
  ::close(ends[1]);
  char bytes[512];
  for (ssize_t n; pid > 0 && (n = read(ends[0], bytes, sizeof bytes)) > 0;)
    outcome.text.append(bytes, static_cast<std::size_t>(n));
  ::close(ends[0]);
  if (pid > 0) waitpid(pid, &outcome.status, 0);
  return outcome;
}

// Writes all of `text` to `fd` (the child's report).
inline void put(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace pc::testing
