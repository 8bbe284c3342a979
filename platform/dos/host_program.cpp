#include "platform/dos/host_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/dos/file_table.h"
#include "platform/dos/unique_fd.h"

extern char** environ;

namespace pc {

namespace {
constexpr auto kTerminateGrace = std::chrono::milliseconds(500);

std::uint16_t dos_error_for(int start_error) {
  switch (start_error) {
    case ENOENT:
      return dos_error::kFileNotFound;
    case ENOEXEC:
      return dos_error::kInvalidFormat;
    case ENOMEM:
    case E2BIG:
      return dos_error::kInsufficientMemory;
    default:
      return dos_error::kAccessDenied;
  }
}

// The host's environment with the channel variable set to our descriptor.
std::vector<std::string> child_environment() {
  std::string prefix = std::string(HostProgram::kChannelVariable) + "=";
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) env.emplace_back(*e);
  env.push_back(prefix + std::to_string(HostProgram::kChannelFd));
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// The descriptors a child starts with: the channel as kChannelFd, the file
// to run at the one after it, and a pipe that tells the parent why the start
// failed (it closes unwritten when the program starts).
constexpr int kProgramFd = HostProgram::kChannelFd + 1;
constexpr int kReportFd = HostProgram::kChannelFd + 2;
constexpr int kFirstSpareFd = 10;  // the parent's copies sit above all of them

struct ChildSetup {
  int channel, program, report;
  bool script;
  const char* directory;
  char** argv;
  char** envp;
};

[[noreturn]] void report_and_exit(int report, int error) {
  while (write(report, &error, sizeof error) < 0 && errno == EINTR) {
  }
  _exit(127);
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void become_child(const ChildSetup& s) {
  int report = s.report;
  auto fail = [&report](int error) { report_and_exit(report, error); };
  if (chdir(s.directory) != 0) fail(errno);
  if (dup2(s.channel, HostProgram::kChannelFd) < 0 || dup2(s.program, kProgramFd) < 0 ||
      dup2(s.report, kReportFd) < 0)
    fail(errno);
  report = kReportFd;
  // A "#!" script is read by its interpreter through /dev/fd/4, so it stays
  // open across the exec; any other program leaves it behind.
  if (!s.script && fcntl(kProgramFd, F_SETFD, FD_CLOEXEC) != 0) fail(errno);
  if (fcntl(kReportFd, F_SETFD, FD_CLOEXEC) != 0) fail(errno);
  if (close_range(kReportFd + 1, ~0u, 0) != 0)
    for (int fd = kReportFd + 1; fd < 1024; ++fd) ::close(fd);
  // Signals as a freshly started program expects them, whatever the host
  // changed; no handler of the host's may run in here. A signal that is
  // ignored stays ignored (nohup, a background job): the host ignores nothing
  // on its own but SIGPIPE and SIGCHLD, which go back to their defaults.
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction action;
    if (sigaction(sig, nullptr, &action) != 0) continue;
    const bool reset = sig == SIGPIPE || sig == SIGCHLD || (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN);
    if (!reset) continue;
    action.sa_handler = SIG_DFL;
    action.sa_flags = 0;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  fexecve(kProgramFd, s.argv, s.envp);
  report_and_exit(report, errno);
}

UniqueFd spare_copy(int fd) { return UniqueFd(fcntl(fd, F_DUPFD_CLOEXEC, kFirstSpareFd)); }
}  // namespace

WallClock& host_wall_clock() {
  struct Steady : WallClock {
    std::chrono::nanoseconds now() override { return std::chrono::steady_clock::now().time_since_epoch(); }
  };
  static Steady clock;
  return clock;
}

ChildStart HostProgram::start(int file, const std::string& name, const std::filesystem::path& working_directory,
                              const std::vector<std::string>& arguments) {
  auto failure = [](std::uint16_t error, const std::string& what, int code) {
    return ChildStart{nullptr, error, what + ": " + std::strerror(code)};
  };
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    return failure(dos_error::kAccessDenied, "cannot open the interrupt F0h channel", errno);
  UniqueFd ours(ends[0]), theirs_low(ends[1]);
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return failure(dos_error::kAccessDenied, "cannot start it", errno);
  UniqueFd report(pipe_ends[0]), report_low(pipe_ends[1]);
  UniqueFd theirs = spare_copy(theirs_low.get()), program = spare_copy(file), report_end = spare_copy(report_low.get());
  theirs_low.reset();
  report_low.reset();
  if (!theirs || !program || !report_end) return failure(dos_error::kAccessDenied, "cannot start it", errno);
  char magic[2] = {};
  const bool script = pread(program.get(), magic, 2, 0) == 2 && magic[0] == '#' && magic[1] == '!';

  std::vector<std::string> argv_strings{name};
  argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env_strings = child_environment();
  std::vector<char*> argv = pointers(argv_strings);
  std::vector<char*> envp = pointers(env_strings);
  const std::string directory = working_directory.string();
  const ChildSetup setup{theirs.get(), program.get(), report_end.get(), script, directory.c_str(), argv.data(),
                         envp.data()};

  // Every signal stays blocked from the fork until the child has set its own.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  const pid_t pid = fork();
  if (pid == 0) become_child(setup);
  const int fork_error = errno;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  program.reset();
  report_end.reset();
  if (pid < 0) return failure(dos_error_for(fork_error), "cannot start it", fork_error);

  int exec_error = 0;
  ssize_t got;
  while ((got = read(report.get(), &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof exec_error)) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return failure(dos_error_for(exec_error), "the host cannot start it", exec_error);
  }
  return {std::unique_ptr<ChildLink>(new HostProgram(pid, ours.release(), theirs.release())), 0, std::string()};
}

bool HostProgram::reap(bool block) {
  if (ended_) return true;
  int st = 0;
  for (;;) {
    pid_t got = waitpid(pid_, &st, block ? 0 : WNOHANG);
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) return false;
    ended_ = true;
    // The wait ends with the child: the channel takes no more requests (a
    // process the child left behind with it gets EPIPE); those sent before
    // the end are still read and answered.
    if (channel_ >= 0) shutdown(channel_, SHUT_RD);
    if (got < 0)
      status_ = 255;  // reaped elsewhere; nothing more to learn
    else
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return true;
  }
}

void HostProgram::close_channel() {
  if (channel_ >= 0) ::close(channel_);
  if (childs_end_ >= 0) ::close(childs_end_);
  channel_ = childs_end_ = -1;
}

std::size_t HostProgram::answers_unread() {
  int bytes = 0;
  if (childs_end_ < 0 || ioctl(childs_end_, FIONREAD, &bytes) != 0 || bytes < 0) return 0;
  return static_cast<std::size_t>(bytes);
}

std::size_t HostProgram::receive(std::uint8_t* out, std::size_t room) {
  while (channel_ >= 0 && room > 0) {
    ssize_t got = recv(channel_, out, room, MSG_DONTWAIT);
    if (got > 0) return static_cast<std::size_t>(got);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    close_channel();  // the child's end closed, or shut after the child ended
  }
  return 0;
}

std::size_t HostProgram::send(const std::uint8_t* bytes, std::size_t count) {
  // Never blocks: a child that does not read its answers leaves them queued.
  while (channel_ >= 0) {
    ssize_t sent = ::send(channel_, bytes, count, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent >= 0) return static_cast<std::size_t>(sent);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    break;
  }
  return count;  // a child gone meanwhile simply misses its answers
}

std::optional<int> HostProgram::ended() {
  if (!reap(false)) return std::nullopt;
  return status_;
}

void HostProgram::wait(std::chrono::nanoseconds timeout, bool for_requests, bool for_answers) {
  if (channel_ < 0) {
    std::this_thread::sleep_for(timeout);
    return;
  }
  auto milliseconds = std::max<long long>(1, std::chrono::ceil<std::chrono::milliseconds>(timeout).count());
  pollfd p{channel_, static_cast<short>((for_requests ? POLLIN : 0) | (for_answers ? POLLOUT : 0)), 0};
  poll(&p, 1, static_cast<int>(milliseconds));
}

HostProgram::~HostProgram() {
  if (!reap(false)) {
    kill(pid_, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + kTerminateGrace;
    while (!reap(false) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!reap(false)) {
      kill(pid_, SIGKILL);
      reap(true);
    }
  }
  close_channel();
}

}  // namespace pc
