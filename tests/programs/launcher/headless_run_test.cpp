// The launcher executable run headless with a child that changes the music's
// volume: the WAV carries the music, louder and softer where the child asked,
// and ends when the child ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/dos/dos_fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr double kRate = 44100.0;

struct Wav {
  std::vector<std::int16_t> samples;  // interleaved stereo
  double seconds() const { return static_cast<double>(samples.size() / 2) / kRate; }
  // Root mean square over [from, to) seconds.
  double rms(double from, double to) const {
    std::size_t a = static_cast<std::size_t>(from * kRate) * 2, b = static_cast<std::size_t>(to * kRate) * 2;
    double sum = 0;
    for (std::size_t i = a; i < b && i < samples.size(); ++i) sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(b - a));
  }
};

Wav read_wav(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Wav wav;
  auto u32 = [&](std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  for (std::size_t at = 12; at + 8 <= bytes.size(); at += 8 + u32(at + 4)) {
    if (std::memcmp(bytes.data() + at, "data", 4) != 0) continue;
    std::size_t n = std::min<std::size_t>(u32(at + 4), bytes.size() - at - 8) / 2;
    wav.samples.resize(n);
    std::memcpy(wav.samples.data(), bytes.data() + at + 8, n * 2);
  }
  return wav;
}

struct LauncherRun {
  Wav wav;
  double exec_start = -1;  // show time of the frame before the trace's "dos exec" line
};

// Starts the launcher headless on `data` with the child following `script`,
// writing out.wav and trace.txt there.
pid_t start_launcher(const fs::path& data, const std::string& script) {
  fs::path wav = data / "out.wav", trace = data / "trace.txt";
  std::vector<std::string> args{LAUNCHER_EXE, "--headless", "--data", data.string(),
                                "--audio",    wav.string(), "--trace", trace.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  setenv("TEST_CHILD_SCRIPT", script.c_str(), 1);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, LAUNCHER_EXE, nullptr, nullptr, argv.data(), environ);
  unsetenv("TEST_CHILD_SCRIPT");
  EXPECT_EQ(rc, 0);
  return pid;
}

// Runs the launcher to its end (see start_launcher).
LauncherRun run_launcher(const fs::path& data, const std::string& script) {
  fs::path wav = data / "out.wav", trace = data / "trace.txt";
  pid_t pid = start_launcher(data, script);
  int status = -1;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

  LauncherRun run{read_wav(wav)};
  std::ifstream lines(trace);
  double last_frame = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("frame ", 0) == 0) last_frame = std::stod(line.substr(line.find(' ', 6) + 1));
    if (line == "dos exec plun.exe") run.exec_start = last_frame;
  }
  return run;
}

TEST(LauncherHeadless, WavFollowsTheChildsVolumeChangesAndEndsWithIt) {
  // The real executable and a real child on the wall clock, with margins for
  // a loaded machine and for a build that emulates slower than real time.
  // There each request is still answered at once, so it takes effect at the
  // machine's moment, earlier in the show than on the wall, and a stretch
  // between two requests may shrink to nothing; what holds whatever the speed
  // is the end: the last volume, and the show lasting as long as the child.
  // The exact moments are checked by the launcher's tests on a clock of their own.
  pc::testing::TempFolder folder;
  fs::copy_file(fs::path(DEMO_DATA_DIR) / "kumbro.s3m", folder.path() / "kumbro.s3m");
  fs::copy_file(TEST_CHILD, folder.path() / "plun.exe");
  // Up to the exec everything runs on emulated time alone, so both runs start
  // the child at the same moment and play the same music; only the volume
  // differs: 64 after a second, 8 after two.
  LauncherRun steady = run_launcher(folder.path(), "w3000");
  LauncherRun changed = run_launcher(folder.path(), "w1000 s64 w1000 s8 w1000");
  const double start = steady.exec_start;
  ASSERT_GT(start, 0);
  EXPECT_EQ(changed.exec_start, start);
  for (const LauncherRun* r : {&steady, &changed}) {
    EXPECT_GT(r->wav.seconds(), start + 2.98);  // the child's three seconds,
    EXPECT_LT(r->wav.seconds(), start + 5);     // and the end not long after it
  }
  // The player's volume words are rounded per channel, so quiet notes lose a
  // little more than the master's ratio: 8/32 gives about 0.3.
  double reference = steady.wav.rms(start + 2.4, start + 2.9);
  ASSERT_GT(reference, 100);  // there is music to compare
  double ratio = changed.wav.rms(start + 2.4, start + 2.9) / reference;
  EXPECT_GE(ratio, 0.15);
  EXPECT_LE(ratio, 0.5);
}

TEST(LauncherHeadless, SigtermStopsARunWhoseChildFloodsTheChannelAndLeavesCompleteFiles) {
  // The child writes requests without ever reading an answer. The launcher
  // has 30 s to stop after the signal; the child's alarm ends it only after
  // 120 s, so a launcher stuck on the child fails here instead of passing late.
  pc::testing::TempFolder folder;
  fs::copy_file(fs::path(DEMO_DATA_DIR) / "kumbro.s3m", folder.path() / "kumbro.s3m");
  fs::copy_file(TEST_CHILD, folder.path() / "plun.exe");
  pid_t pid = start_launcher(folder.path(), "a120 f100000000 w60000");
  using Clock = std::chrono::steady_clock;
  int status = -1;
  // Waits up to `limit` for the launcher to end; false (and killed) if it did not.
  auto ended_within = [&](std::chrono::seconds limit) {
    for (auto give_up = Clock::now() + limit; Clock::now() < give_up;) {
      if (waitpid(pid, &status, WNOHANG) == pid) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
  };
  auto flooding = [&] {
    std::ifstream in(folder.path() / "child_report.txt");
    for (std::string line; std::getline(in, line);)
      if (line == "flood") return true;
    return false;
  };
  // The two seconds of show before the exec take far longer in a loaded sanitizer build.
  for (auto give_up = Clock::now() + std::chrono::seconds(150); !flooding() && Clock::now() < give_up;)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!flooding()) {
    ended_within(std::chrono::seconds(0));
    FAIL() << "the child did not start flooding";
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the unread answers pile up
  kill(pid, SIGTERM);
  ASSERT_TRUE(ended_within(std::chrono::seconds(30))) << "the launcher did not stop on SIGTERM";
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  // The WAV's sizes match the file; the trace ends with a whole line.
  std::ifstream wav(folder.path() / "out.wav", std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(wav)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 44u);
  std::uint32_t riff, data;
  std::memcpy(&riff, bytes.data() + 4, 4);
  std::memcpy(&data, bytes.data() + 40, 4);
  EXPECT_EQ(riff, bytes.size() - 8);
  EXPECT_EQ(data, bytes.size() - 44);
  EXPECT_GT(data, 44100u * 4);  // more than the second before the exec
  std::ifstream trace(folder.path() / "trace.txt", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(trace)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
}

}  // namespace
