// The int_f0 command: AX on a working channel, and a line that says what is
// wrong when DEMO_INT_F0_FD is missing, names no descriptor, names one that
// is not the channel, or the channel has closed; and int_f0() of the client
// library, whose closed channel is EPIPE.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "launcher/int_f0_client.h"

extern char** environ;

namespace {

struct Ran {
  int status = -1;
  std::string out, err;
};

std::string read_all(int fd) {
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// Runs `int_f0 s 40` (or the `command` given) with DEMO_INT_F0_FD set to
// `variable` (unset when nullopt) and `channel` (if any) as descriptor 3;
// `serve` runs meanwhile.
Ran run_int_f0(std::optional<std::string> variable, int channel, void (*serve)(int) = nullptr, int peer = -1,
               const std::vector<std::string>& command = {"s", "40"}) {
  int out[2], err[2];
  EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
  EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  if (channel >= 0) posix_spawn_file_actions_adddup2(&actions, channel, 3);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("DEMO_INT_F0_FD=", 0) != 0) env.emplace_back(*e);
  if (variable) env.push_back("DEMO_INT_F0_FD=" + *variable);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args{INT_F0_EXE};
  args.insert(args.end(), command.begin(), command.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, INT_F0_EXE, &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  if (channel >= 0) close(channel);
  if (serve) serve(peer);
  Ran ran;
  ran.out = read_all(out[0]);
  ran.err = read_all(err[0]);
  close(out[0]);
  close(err[0]);
  waitpid(pid, &ran.status, 0);
  return ran;
}

// Answers one request with AX = AH (what 's' does), then closes.
void answer_one(int peer) {
  unsigned char request[2];
  if (read(peer, request, 2) == 2) {
    const unsigned char answer[2] = {request[1], 0};
    EXPECT_EQ(write(peer, answer, 2), 2);
  }
  close(peer);
}

// Answers one request with AX = the request unchanged (as with no handler), then closes.
void echo_one(int peer) {
  unsigned char request[2];
  if (read(peer, request, 2) == 2) {
    EXPECT_EQ(write(peer, request, 2), 2);
  }
  close(peer);
}

TEST(IntF0Command, PrintsAxFromTheChannel) {
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  Ran ran = run_int_f0("3", ends[1], answer_one, ends[0]);
  EXPECT_EQ(ran.out, "40\n");
  EXPECT_EQ(ran.err, "");
  EXPECT_TRUE(WIFEXITED(ran.status) && WEXITSTATUS(ran.status) == 0);
}

TEST(IntF0Command, SendsEachCommandAsAlAndAh) {
  struct Case {
    std::vector<std::string> command;
    const char* ax;  // the request echoed: AL | AH << 8
  };
  for (const Case& c : {Case{{"-"}, "45\n"}, Case{{"+"}, "43\n"}, Case{{"s", "64"}, "16499\n"},
                        Case{{"s", "0"}, "115\n"}}) {
    SCOPED_TRACE(c.command[0]);
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    Ran ran = run_int_f0("3", ends[1], echo_one, ends[0], c.command);
    EXPECT_EQ(ran.out, c.ax);
    EXPECT_EQ(ran.err, "");
    EXPECT_TRUE(WIFEXITED(ran.status) && WEXITSTATUS(ran.status) == 0);
  }
}

TEST(IntF0Command, SaysWhatIsWrongWithTheChannel) {
  struct Case {
    std::optional<std::string> variable;
    int kind;  // the descriptor given as 3: 0 none, 1 a datagram socket, 2 a stream socket whose other end
               // closed, 3 a stream socket of the network
    const char* says;
  };
  const Case cases[] = {
      {std::nullopt, 0, "DEMO_INT_F0_FD is not set"},
      {"", 0, "DEMO_INT_F0_FD is not set"},
      {"abc", 0, "DEMO_INT_F0_FD is \"abc\", not a descriptor number"},
      {"3x", 0, "DEMO_INT_F0_FD is \"3x\", not a descriptor number"},
      {"99", 0, "DEMO_INT_F0_FD is 99, which is not open"},
      {"0", 0, "DEMO_INT_F0_FD is 0, which is not a socket"},
      {"3", 1, "DEMO_INT_F0_FD is 3, which is not a stream socket"},
      {"3", 2, "the interrupt F0h channel is closed"},
      {"3", 3, "DEMO_INT_F0_FD is 3, which is not a local socket"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    int channel = -1;
    if (c.kind == 3) {
      channel = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      ASSERT_GE(channel, 0);
    } else if (c.kind != 0) {
      int ends[2];
      ASSERT_EQ(socketpair(AF_UNIX, (c.kind == 1 ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0, ends), 0);
      close(ends[0]);
      channel = ends[1];
    }
    Ran ran = run_int_f0(c.variable, channel);
    EXPECT_EQ(ran.out, "");
    EXPECT_NE(ran.err.find(c.says), std::string::npos) << ran.err;
    EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
    EXPECT_TRUE(WIFEXITED(ran.status) && WEXITSTATUS(ran.status) == 1) << ran.status;
  }
}

// The ways the launcher's end of the channel can close around a request:
// `peer` does it to that end, before the request is sent or while it is (on
// a thread of its own); the test closes an end that `peer` keeps once the
// request has failed.
struct Closing {
  const char* what;
  bool before_the_request;
  bool keeps_its_end;
  void (*peer)(int);
};
const Closing kClosings[] = {
    {"closed before the request", true, false, [](int peer) { close(peer); }},
    // As the launcher's end is once its child has ended: it reads nothing more.
    {"shut for reading before the request", true, true, [](int peer) { shutdown(peer, SHUT_RD); }},
    {"closed with the request unread", false, false,
     [](int peer) {
       pollfd p{peer, POLLIN, 0};
       poll(&p, 1, 5000);
       close(peer);
     }},
    {"closed after reading the request", false, false,
     [](int peer) {
       unsigned char request[2];
       EXPECT_EQ(read(peer, request, 2), 2);
       close(peer);
     }},
    {"closed after half an answer", false, false,
     [](int peer) {
       unsigned char request[2];
       EXPECT_EQ(read(peer, request, 2), 2);
       EXPECT_EQ(write(peer, request, 1), 1);
       close(peer);
     }},
};

TEST(IntF0Client, AChannelThatClosedIsEpipeHoweverItClosed) {
  for (const Closing& c : kClosings) {
    SCOPED_TRACE(c.what);
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    setenv(INT_F0_CHANNEL_VARIABLE, std::to_string(ends[1]).c_str(), 1);
    std::thread peer;
    if (c.before_the_request)
      c.peer(ends[0]);
    else
      peer = std::thread(c.peer, ends[0]);
    errno = 0;
    const long ax = int_f0('+', 0);
    const int error = errno;
    if (peer.joinable()) peer.join();
    if (c.keeps_its_end) close(ends[0]);
    unsetenv(INT_F0_CHANNEL_VARIABLE);
    close(ends[1]);
    EXPECT_EQ(ax, -1);
    EXPECT_EQ(error, EPIPE) << std::strerror(error);
  }
}

TEST(IntF0Command, SaysTheChannelIsClosedHoweverItClosed) {
  for (const Closing& c : kClosings) {
    SCOPED_TRACE(c.what);
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    if (c.before_the_request) c.peer(ends[0]);
    Ran ran = run_int_f0("3", ends[1], c.before_the_request ? nullptr : c.peer, ends[0]);
    if (c.keeps_its_end) close(ends[0]);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err, "int_f0: the interrupt F0h channel is closed (the launcher no longer waits for this program)\n");
    EXPECT_TRUE(WIFEXITED(ran.status) && WEXITSTATUS(ran.status) == 1) << ran.status;
  }
}

}  // namespace
