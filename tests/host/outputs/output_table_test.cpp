// Every output is opened once, without truncating it, and checked on what was
// opened: no output is what the program reads, nor another output, nor a
// still's name; the program never reads what the run writes; a refused run
// leaves every file as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/outputs/png_writer.h"
#include "host/outputs/still_folder.h"
#include "host/run.h"
#include "tests/host/file_readers.h"
#include "tests/host/run_support.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using host_test::TempDir;

constexpr auto short_program = host_test::three_frames_program;

constexpr std::string_view kReads[] = {"jx_torvi.s3m", "PROBE.BIN"};

std::string text_of(const fs::path& path) { return host_test::read_text(path); }

std::size_t entries_in(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Outputs that clash with each other or with a still, by any name: refused
// with one line and exit 2, and every file as it was (nothing truncated,
// nothing made that stays).
TEST(OutputTable, ClashingOutputsAreRefusedAndLeaveEveryFileAsItWas) {
  TempDir dir("clashes");
  const fs::path data = dir / "data";
  fs::create_directories(data);
  std::ofstream(data / "jx_torvi.s3m") << "module";
  std::ofstream(dir / "old") << "an earlier trace";
  fs::create_symlink("target.y4m", dir / "nowhere_yet");
  fs::create_directories(dir / "p");
  fs::create_symlink(dir / "old", dir / "p" / "frame_000003.png");
  const std::string d = dir.path().string();
  struct Case {
    std::vector<std::string> outputs;
    std::string message;
  };
  const Case cases[] = {
      // A link that leads nowhere yet, and the file it would make.
      {{"--trace", d + "/nowhere_yet", "--video", d + "/target.y4m"},
       "options --video and --trace name the same file '" + d + "/nowhere_yet'"},
      // A stream output where a still would go, by its name or by a link.
      {{"--png", d + "/p", "--trace", d + "/p/frame_000002.png"},
       "option --trace names '" + d + "/p/frame_000002.png', a still that --png writes"},
      {{"--png", d + "/p", "--every", "2", "--audio", d + "/p/../p/frame_000004.png"},
       "option --audio names '" + d + "/p/../p/frame_000004.png', a still that --png writes"},
      // A still's name already there that leads to another output.
      {{"--png", d + "/p", "--trace", d + "/old"},
       "option --png: '" + d + "/p/frame_000003.png' leads to the file of --trace ('" + d + "/old')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = {"--headless", "--data", data.string()};
    args.insert(args.end(), c.outputs.begin(), c.outputs.end());
    host_test::RunOutcome r = host_test::run_host(short_program, args, kReads);
    EXPECT_EQ(r.exit_code, kExitUsage);
    EXPECT_EQ(r.errors, "host_test: " + c.message + "\n");
    EXPECT_EQ(text_of(dir / "old"), "an earlier trace");
    EXPECT_FALSE(fs::exists(dir / "target.y4m")) << "made, and not removed";
    EXPECT_TRUE(fs::is_symlink(dir / "nowhere_yet"));
    EXPECT_EQ(entries_in(dir / "p"), 1u) << "a still was written";
  }
  // With --every 2 the name of frame 3 is no still's: the run may go.
  host_test::RunOutcome r = host_test::run_host(
      short_program, {"--headless", "--data", data.string(), "--png", d + "/p", "--every", "2", "--trace", d + "/old"},
      kReads);
  EXPECT_EQ(r.exit_code, 0) << r.errors;
  EXPECT_EQ(text_of(dir / "old").rfind("frame 1 ", 0), 0u);
}

// Names already in a still folder that no still may be written onto: a named
// pipe, a device, a link that leads nowhere. Refused up front, naming the
// name; the name is left as it was.
TEST(OutputTable, AStillsNameThatIsNoFileIsRefusedAndLeftAlone) {
  TempDir dir("still_names");
  struct Case {
    const char* what;
    void (*make)(const fs::path& at);
    std::string says;
  };
  const Case cases[] = {
      {"a named pipe", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }, "is a named pipe, not a file"},
      {"a link to /dev/full", [](const fs::path& at) { fs::create_symlink("/dev/full", at); }, "is a device, not a file"},
      {"a folder", [](const fs::path& at) { fs::create_directories(at); }, "is a folder, not a file"},
      {"a link that leads nowhere", [](const fs::path& at) { fs::create_symlink("gone.png", at); },
       "is a link that leads nowhere"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path stills = dir / (std::string("s_") + std::to_string(&c - cases));
    fs::create_directories(stills);
    const fs::path name = still_path(stills, "canvas", 2);
    c.make(name);
    host_test::RunOutcome r = host_test::run_host(
        short_program, {"--headless", "--data", dir.path().string(), "--canvas", stills.string()}, kReads);
    EXPECT_EQ(r.exit_code, kExitUsage);
    EXPECT_EQ(r.errors, "host_test: option --canvas: '" + name.string() + "' " + c.says + "\n");
    EXPECT_TRUE(fs::exists(fs::symlink_status(name))) << "removed";
    EXPECT_EQ(entries_in(stills), 1u);
  }
}

// A still's name that turns into something else while the run goes on is
// refused when its still comes: onto no pipe, device or other output, and
// never removed. The run made the new ones and removes only those it cut.
TEST(StillFolder, WritesOnlyOntoARegularFileThatMayBeWritten) {
  TempDir dir("still_writes");
  const StillFolder stills(dir / "s", "frame", 1);
  ASSERT_EQ(stills.error(), "");
  const std::vector<std::uint8_t> png = encode_png(1, 1, std::vector<std::uint8_t>(3, 9).data());
  ASSERT_EQ(mkfifo(still_path(stills.path(), "frame", 1).c_str(), 0600), 0);
  fs::create_symlink("/dev/full", still_path(stills.path(), "frame", 2));
  fs::create_symlink("nowhere.png", still_path(stills.path(), "frame", 3));
  std::ofstream(still_path(stills.path(), "frame", 4)) << "the trace";
  std::ofstream(still_path(stills.path(), "frame", 5)) << "an old still";
  const FileIdentity trace = *identity_of(still_path(stills.path(), "frame", 4));
  const std::function<std::string(const FileIdentity&)> not_the_trace = [&](const FileIdentity& f) {
    return f == trace ? std::string("it is the file of --trace") : std::string();
  };
  struct Case {
    std::uint64_t number;
    std::string says;  // after "will not write 'NAME': ", or "" when written
  };
  const Case cases[] = {{1, "it is a named pipe, not a file"}, {2, "it is a device, not a file"},
                        {3, "it is a link that leads nowhere"}, {4, "it is the file of --trace"},
                        {5, ""},                                {6, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const fs::path name = still_path(stills.path(), "frame", c.number);
    FileIdentity written;
    const std::string said = stills.write(c.number, png, not_the_trace, written);
    if (c.says.empty()) {
      EXPECT_EQ(said, "");
      EXPECT_EQ(host_test::read_png(name).error, "");
    } else {
      EXPECT_EQ(said, "will not write '" + name.string() + "': " + c.says);
      EXPECT_TRUE(fs::exists(fs::symlink_status(name)));
    }
  }
  EXPECT_EQ(text_of(still_path(stills.path(), "frame", 4)), "the trace");
}

// What the run writes is never what the program reads: a name that leads to
// an output while the program runs (here a hard link the program makes
// itself) is refused by DOS like a missing file, with one line.
fs::path g_trace, g_probe;
void program_reading_its_trace(pc::Pc& pc) {
  if (link(g_trace.c_str(), g_probe.c_str()) != 0) host_test::dos_exit(pc, 9);
  host_test::dos_exit(pc, static_cast<std::uint8_t>(host_test::dos_open(pc, "PROBE.BIN")));
}

TEST(OutputTable, TheProgramNeverOpensWhatTheRunWrites) {
  TempDir dir("reads_its_output");
  fs::create_directories(dir / "data");
  g_trace = dir / "t";
  g_probe = dir / "data" / "probe.bin";
  host_test::RunOutcome r = host_test::run_host(
      program_reading_its_trace, {"--headless", "--data", (dir / "data").string(), "--trace", g_trace.string()}, kReads);
  EXPECT_EQ(r.exit_code, 2) << "DOS error 2, file not found";
  EXPECT_EQ(r.errors, "dos: cannot open \"PROBE.BIN\": it is one of the files this run writes\n");
}

// A link swapped back and forth between the module and a harmless file while
// runs start: each run writes into the harmless file or is refused, and the
// module stays as it was.
TEST(OutputTable, ALinkSwappedWhileRunsStartNeverLeadsAnOutputOntoTheModule) {
  TempDir dir("swapped_link");
  fs::create_directories(dir / "r");
  std::ofstream(dir / "r" / "jx_torvi.s3m") << "module";
  std::ofstream(dir / "harmless") << "harmless";
  const fs::path link = dir / "out.wav";
  fs::create_symlink("harmless", link);
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    const fs::path next = dir / "next";
    for (std::uint64_t i = 0; !done; ++i) {
      fs::remove(next);
      fs::create_symlink(i % 2 ? "harmless" : "r/jx_torvi.s3m", next);
      fs::rename(next, link);
    }
  });
  int refused = 0, ran = 0;
  for (int i = 0; i < 150; ++i) {
    host_test::RunOutcome r = host_test::run_host(
        short_program, {"--headless", "--data", (dir / "r").string(), "--seconds", "0.01", "--audio", link.string()},
        kReads);
    (r.exit_code == kExitUsage ? refused : ran)++;
    if (r.exit_code != 0 && r.exit_code != kExitUsage) ADD_FAILURE() << r.errors;
  }
  done = true;
  swapper.join();
  EXPECT_TRUE(text_of(dir / "r" / "jx_torvi.s3m") == "module") << "the module was overwritten";
  EXPECT_GT(ran, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace host
