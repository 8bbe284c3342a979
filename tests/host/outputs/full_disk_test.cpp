// Whole runs whose outputs fill a small disk of their own, two outputs at a
// time: the run ends with one line and exit code 1, and each file keeps,
// whole, what it had when the run stopped.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/outputs/still_folder.h"
#include "host/run.h"
#include "tests/host/file_readers.h"
#include "tests/host/run_support.h"

namespace host {
namespace {

using host_test::TempDir;

// Mode 13h with a row that moves, a trace line a frame, for far longer than
// the disk lasts.
void filling_program(pc::Pc& pc) {
  host_test::set_bios_mode(pc, 0x13);
  for (int f = 0; f < 5000; ++f) {
    for (int x = 0; x < 320; ++x)
      pc.machine.write8(0xA000, static_cast<std::uint16_t>(x + 320 * (f % 200)), static_cast<std::uint8_t>(x + f));
    pc.machine.trace("drawn " + std::to_string(f));
    host_test::wait_retrace_start(pc);
  }
  host_test::dos_exit(pc, 0);
}

// A tmpfs of `bytes` mounted on `dir` for as long as it lives, in a mount
// namespace of the test's own, so that nothing outlives the test.
class SmallDisk {
 public:
  SmallDisk(const std::filesystem::path& dir, std::size_t bytes) : dir_(dir) {
    const std::string size = "size=" + std::to_string(bytes);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", dir.c_str(), "tmpfs", 0, size.c_str()) != 0) {
      why_not_ = std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& why_not() const { return why_not_; }

 private:
  std::filesystem::path dir_;
  bool mounted_ = false;
  std::string why_not_;
};

// The stills in `dir`, frame_000001.png on, each a whole PNG; their count.
std::uint64_t whole_stills(const std::filesystem::path& dir, const char* prefix) {
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    (void)entry;
    ++files;
  }
  for (std::uint64_t n = 1; n <= files; ++n) {
    const std::filesystem::path p = still_path(dir, prefix, n);
    EXPECT_EQ(host_test::read_png(p).error, "") << p;
  }
  return files;
}

// Each pair of outputs on a disk of its own: audio, video, trace, frame
// stills and canvas stills.
class FullDisk : public ::testing::TestWithParam<std::string> {};

TEST_P(FullDisk, EachOutputKeepsWholeWhatTheRunMadeOfIt) {
  const std::string both = GetParam();
  TempDir dir("full_disk_" + both);
  const std::filesystem::path disk = dir / "disk";
  const std::filesystem::path data = dir / "data";
  std::filesystem::create_directories(disk);
  std::filesystem::create_directories(data);
  const std::map<char, std::vector<std::string>> outputs = {
      {'a', {"--audio", (disk / "a.wav").string()}}, {'v', {"--video", (disk / "v.y4m").string()}},
      {'t', {"--trace", (disk / "t.txt").string()}}, {'p', {"--png", (disk / "p").string()}},
      {'c', {"--canvas", (disk / "c").string()}},
  };
  // Room for one video frame and a few hundred frames of the rest.
  SmallDisk small(disk, 640 * 1024);
  if (!small.mounted()) GTEST_SKIP() << "cannot mount a small file system here: " << small.why_not();
  std::vector<std::string> args = {"--headless", "--data", data.string()};
  for (char o : both) args.insert(args.end(), outputs.at(o).begin(), outputs.at(o).end());
  const host_test::RunOutcome r = host_test::run_host(filling_program, args);
  EXPECT_EQ(r.exit_code, kExitHostError);
  EXPECT_NE(r.errors.find("No space left on device"), std::string::npos) << r.errors;
  EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;

  // What each output covers of the show, in seconds or in frames.
  double audio_seconds = -1;
  std::uint64_t stills = 0;
  if (both.find('a') != std::string::npos) {
    const host_test::Wav wav = host_test::read_wav(disk / "a.wav");
    EXPECT_EQ(wav.error, "") << "the header states the sample frames the file holds";
    EXPECT_EQ(host_test::read_file(disk / "a.wav").size(), 44 + 2 * wav.samples.size());
    audio_seconds = static_cast<double>(wav.samples.size() / 2) / 44'100;
  }
  if (both.find('v') != std::string::npos) {
    const host_test::Y4m video = host_test::read_y4m(disk / "v.y4m");
    EXPECT_EQ(video.error, "") << "whole frames only";
    EXPECT_GE(video.frames.size(), 1u);
  }
  if (both.find('p') != std::string::npos) stills = whole_stills(disk / "p", "frame");
  if (both.find('c') != std::string::npos) stills = std::max(stills, whole_stills(disk / "c", "canvas"));
  if (both.find('t') != std::string::npos) {
    const std::string text = host_test::read_text(disk / "t.txt");
    const std::vector<host_test::TraceFrame> frames = host_test::trace_frames(host_test::read_lines(disk / "t.txt"));
    if (text.empty() || frames.empty()) {
      ADD_FAILURE() << "the trace holds no frame";
      return;
    }
    EXPECT_EQ(text.back(), '\n') << "whole lines only";
    EXPECT_EQ(frames.back().number, frames.size());
    // Every output holds its share up to the same moment, give or take a
    // frame: every frame shown before the disk filled up is in the trace,
    // and the sound and the stills reach as far as the trace.
    const double trace_seconds = static_cast<double>(frames.back().micros) / 1e6;
    EXPECT_GE(frames.back().number, stills);
    EXPECT_GE(trace_seconds, audio_seconds - 3.0 / 70);
    if (audio_seconds >= 0) {
      EXPECT_GE(audio_seconds, trace_seconds - 3.0 / 70);
    }
    if (both.find_first_of("pc") != std::string::npos) {
      EXPECT_GE(stills + 1, frames.back().number);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PairsOfOutputs, FullDisk,
                         ::testing::Values("av", "at", "ap", "ac", "vt", "vp", "vc", "tp", "tc", "pc"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace host
