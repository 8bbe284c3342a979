// What a second stop signal does and what only a third does. The second
// gives up on a pipe whose reader does not take the rest and lets the run
// end as it would have: its last progress line on the terminal, the first
// signal's exit status. The third ends the process as soon as the files are
// complete, with nothing more on the terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/stop_signals.h"
#include "tests/host/file_readers.h"
#include "tests/host/program_process.h"

namespace host_test {
namespace {

using Clock = std::chrono::steady_clock;

// A pseudo-terminal: the program writes to `terminal()`, and what a
// terminal would show collects from the other end on a thread of the test's.
class Terminal {
 public:
  Terminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    terminal_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~Terminal() {
    close_terminal();
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) close(master_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool ok() const { return master_ >= 0 && terminal_ >= 0; }
  int terminal() const { return terminal_; }
  // Once the program has its own copy of the terminal, and the test has
  // started every process (see ProgramProcess).
  void close_terminal_and_read() {
    close_terminal();
    reader_ = std::thread([this] {
      char buffer[4096];
      for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;) {
        std::lock_guard lock(mutex_);
        shown_.append(buffer, static_cast<std::size_t>(n));
      }
    });
  }
  std::string shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  bool shows_within(const std::string& text, std::chrono::seconds limit) const {
    for (auto give_up = Clock::now() + limit; Clock::now() < give_up;) {
      if (shown().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Waits for the program's end of the terminal to close.
  void finish() {
    if (reader_.joinable()) reader_.join();
  }

 private:
  void close_terminal() {
    if (terminal_ >= 0) close(terminal_);
    terminal_ = -1;
  }
  int master_ = -1, terminal_ = -1;
  mutable std::mutex mutex_;
  std::string shown_;
  std::thread reader_;
};

// The terminal's text without its carriage returns and line erasures.
std::string plain(std::string text) {
  for (const std::string gone : {"\033[K", "\r"})
    for (std::size_t at; (at = text.find(gone)) != std::string::npos;) text.erase(at, gone.size());
  return text;
}

// showone on a terminal, its video into a named pipe whose reader takes
// nothing: after the first signal the files are complete and the run waits
// for the reader; then the second signal alone, or the second and third
// together (sent while the process is stopped, so that both have come
// before it goes on).
TEST(SecondAndThirdSignal, TheSecondLetsTheRunEndAsItWouldTheThirdEndsItOnceTheFilesAreComplete) {
  struct Case {
    const char* what;
    std::vector<int> then;  // the signals after the first, SIGINT
    bool last_progress_line;
  };
  const Case cases[] = {
      {"two signals", {SIGINT}, true},
      {"three signals", {SIGTERM, SIGHUP}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir("second_third_signal");
    const std::string video = (dir / "v.y4m").string();
    ASSERT_EQ(mkfifo(video.c_str(), 0600), 0);
    const int reader = open(video.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // never reads
    ASSERT_GE(reader, 0);
    Terminal terminal;
    ASSERT_TRUE(terminal.ok());
    ProgramProcess run(SHOWONE_EXE,
                       {"--headless", "--data", DEMO_DATA_DIR, "--video", video, "--audio", (dir / "a.wav").string(),
                        "--trace", (dir / "t").string()},
                       [&] {
                         for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
                         dup2(terminal.terminal(), STDERR_FILENO);
                       });
    terminal.close_terminal_and_read();
    ASSERT_TRUE(terminal.shows_within(" frames", std::chrono::seconds(20))) << plain(terminal.shown());
    kill(run.pid(), SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the files complete, the pipe waits
    EXPECT_TRUE(run.running());
    kill(run.pid(), SIGSTOP);
    for (int s : c.then) kill(run.pid(), s);
    kill(run.pid(), SIGCONT);
    const auto give_up = Clock::now() + std::chrono::seconds(10);
    while (run.running() && Clock::now() < give_up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const ProcessOutcome r = run.wait(std::chrono::seconds(1));
    terminal.finish();
    close(reader);
    EXPECT_EQ(r.exit_code, 128 + SIGINT);
    const std::string shown = plain(terminal.shown());
    const std::string given_up = "showone: cannot finish '" + video +
                                 "': a second signal came before its reader had taken it all\n";
    const std::size_t at = shown.find(given_up);
    ASSERT_NE(at, std::string::npos) << shown;
    const std::string after = shown.substr(at + given_up.size());
    if (c.last_progress_line) {
      EXPECT_NE(after.find(" frames"), std::string::npos) << after;
      EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 1) << after;
      EXPECT_EQ(after.back(), '\n') << after;
    } else {
      EXPECT_EQ(after, "");
    }
    EXPECT_EQ(read_wav(dir / "a.wav").error, "");
    const std::string trace = read_text(dir / "t");
    EXPECT_NE(trace.find("frame 1 "), std::string::npos);
    EXPECT_EQ(trace.back(), '\n');
  }
}

// Once the files are complete, the second signal still ends nothing: the
// process goes on until the third.
TEST(SecondAndThirdSignal, OnceTheFilesAreCompleteTheSecondStillEndsNothing) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(report[0]);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
    host::clear_stop_signal();
    host::install_stop_signals();
    host::set_outputs_complete(true);
    std::raise(SIGTERM);
    std::raise(SIGINT);
    const char still[] = "still here\n";
    if (write(report[1], still, sizeof still - 1) < 0) _exit(98);
    std::raise(SIGHUP);
    _exit(0);  // not reached
  }
  close(report[1]);
  std::string said;
  char buffer[64];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(said, "still here\n");
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
}

}  // namespace
}  // namespace host_test
