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
constexpr Picos kStep = kPicosPerSecond / 1000;  // the machine runs 1 ms at a time
constexpr int kPollMilliseconds = 1;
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

HostProgram::Start HostProgram::start(const std::filesystem::path& file, const std::filesystem::path& working_directory,
                                      const std::vector<std::string>& arguments) {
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

  std::vector<std::string> argv_strings{file.filename().string()};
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
  return {std::unique_ptr<HostProgram>(new HostProgram(pid, ours)), 0, std::string()};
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

void HostProgram::serve_requests(const std::function<std::uint16_t(std::uint16_t)>& serve) {
  if (channel_ < 0) return;
  for (;;) {
    std::uint8_t buffer[256];
    ssize_t got = recv(channel_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got > 0) {
      pending_.insert(pending_.end(), buffer, buffer + got);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      ::close(channel_);  // the child closed its end: no more requests
      channel_ = -1;
    }
    break;
  }
  std::size_t used = 0;
  for (; pending_.size() - used >= 2; used += 2) {
    std::uint16_t ax = static_cast<std::uint16_t>(pending_[used] | (pending_[used + 1] << 8));
    std::uint16_t result = serve(ax);
    const std::uint8_t answer[2] = {static_cast<std::uint8_t>(result), static_cast<std::uint8_t>(result >> 8)};
    // A child gone meanwhile simply misses its answer.
    if (channel_ >= 0) (void)send(channel_, answer, sizeof answer, MSG_NOSIGNAL);
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
}

int HostProgram::wait(Machine& machine, const std::function<std::uint16_t(std::uint16_t)>& serve) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point wall_start = Clock::now();
  const Picos machine_start = machine.now();
  machine.sti();  // DOS waits with interrupts enabled: the timer keeps running
  // The machine's time follows the wall clock since the exec; a machine too
  // slow to keep up catches up in steps, so the child's run lasts as long in
  // show time as it did on the wall.
  auto catch_up = [&] {
    auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - wall_start).count();
    Picos target = machine_start + static_cast<Picos>(elapsed) * 1000;
    while (machine.now() < target) machine.run_until(std::min(target, machine.now() + kStep));
  };
  for (;;) {
    serve_requests(serve);
    if (reap(false)) {
      serve_requests(serve);  // what it sent just before it ended
      catch_up();
      return status_;
    }
    catch_up();
    if (channel_ >= 0) {
      pollfd p{channel_, POLLIN, 0};
      poll(&p, 1, kPollMilliseconds);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
    }
  }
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
  if (channel_ >= 0) ::close(channel_);
}

}  // namespace pc
