#include "platform/dos/host_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/dos/file_table.h"

extern char** environ;

namespace pc {

namespace {
constexpr auto kTerminateGrace = std::chrono::milliseconds(500);

std::uint16_t dos_error_for(int spawn_error) {
  switch (spawn_error) {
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

// posix_spawn's attribute and file-action objects, destroyed on every path.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
};
}  // namespace

WallClock& host_wall_clock() {
  struct Steady : WallClock {
    std::chrono::nanoseconds now() override { return std::chrono::steady_clock::now().time_since_epoch(); }
  };
  static Steady clock;
  return clock;
}

ChildStart HostProgram::start(const std::filesystem::path& file, const std::string& name,
                              const std::filesystem::path& working_directory, const std::vector<std::string>& arguments) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    return {nullptr, dos_error::kAccessDenied, std::string("cannot open the interrupt F0h channel: ") + std::strerror(errno)};
  int ours = ends[0];
  int theirs = ends[1];
  if (theirs == kChannelFd) {  // dup2 onto itself would keep close-on-exec
    int moved = fcntl(theirs, F_DUPFD_CLOEXEC, kChannelFd + 1);
    ::close(theirs);
    theirs = moved;
  }

  SpawnSetup setup;
  // The child has standard input, output and error, the channel, and nothing
  // else of ours; it starts in the data folder.
  posix_spawn_file_actions_adddup2(&setup.actions, theirs, kChannelFd);
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, kChannelFd + 1);
  posix_spawn_file_actions_addchdir_np(&setup.actions, working_directory.c_str());
  // Signals as a freshly started program expects them, whatever the host changed.
  sigset_t defaults, empty;
  sigemptyset(&empty);
  sigemptyset(&defaults);
  for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGCHLD}) sigaddset(&defaults, s);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  posix_spawnattr_setsigmask(&setup.attributes, &empty);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> argv_strings{name};
  argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env_strings = child_environment();
  std::vector<char*> argv = pointers(argv_strings);
  std::vector<char*> envp = pointers(env_strings);

  pid_t pid = 0;
  int rc = posix_spawn(&pid, file.c_str(), &setup.actions, &setup.attributes, argv.data(), envp.data());
  ::close(theirs);
  if (rc != 0) {
    ::close(ours);
    return {nullptr, dos_error_for(rc), std::string("cannot run ") + file.string() + ": " + std::strerror(rc)};
  }
  return {std::unique_ptr<ChildLink>(new HostProgram(pid, ours)), 0, std::string()};
}

bool HostProgram::reap(bool block) {
  if (ended_) return true;
  int st = 0;
  for (;;) {
    pid_t got = waitpid(pid_, &st, block ? 0 : WNOHANG);
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) return false;
    ended_ = true;
    if (got < 0)
      status_ = 255;  // reaped elsewhere; nothing more to learn
    else
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return true;
  }
}

void HostProgram::close_channel() {
  if (channel_ >= 0) ::close(channel_);
  channel_ = -1;
}

std::size_t HostProgram::receive(std::uint8_t* out, std::size_t room) {
  while (channel_ >= 0 && room > 0) {
    ssize_t got = recv(channel_, out, room, MSG_DONTWAIT);
    if (got > 0) return static_cast<std::size_t>(got);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    close_channel();  // the child closed its end: no more requests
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
