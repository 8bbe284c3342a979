// No output of a run overwrites a file the program reads from its data
// folder, whatever name leads there; outputs beside them stay allowed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/run.h"
#include "tests/host/file_readers.h"
#include "tests/host/run_support.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using host_test::TempDir;

constexpr auto short_program = host_test::three_frames_program;

// "texmap.bin" is not in the folder: no output may take its place either.
constexpr std::string_view kReads[] = {"jx_torvi.s3m", "fendo1.dat", "3DENG.DAT", "plun.exe", "texmap.bin"};

TEST(DataFiles, AnOutputOntoAFileTheProgramReadsIsRefusedBeforeAnythingIsWritten) {
  TempDir dir("data_files");
  const fs::path data = dir / "data";
  fs::create_directories(data);
  fs::create_directories(dir / "elsewhere");
  // Spelled as the folder has them: DOS finds "fendo1.dat" as "FENDO1.DAT".
  for (const char* name : {"jx_torvi.s3m", "FENDO1.DAT", "3DENG.DAT", "plun.exe"}) {
    std::ofstream(data / name) << "the program's own " << name;
  }
  chmod((data / "plun.exe").c_str(), 0100);  // run, never read
  fs::create_symlink(data / "jx_torvi.s3m", dir / "elsewhere" / "link");
  fs::create_hard_link(data / "3DENG.DAT", dir / "elsewhere" / "hard");
  fs::create_symlink("3DENG.DAT", data / "inside_link");
  fs::create_symlink(data / "TexMap.bin", dir / "elsewhere" / "nowhere_yet");
  const std::string d = data.string(), e = (dir / "elsewhere").string();
  struct Case {
    std::vector<std::string> outputs;
    std::string option, read_as, path;  // of the refused output
  };
  const Case cases[] = {
      {{"--audio", d + "/jx_torvi.s3m"}, "--audio", "jx_torvi.s3m", d + "/jx_torvi.s3m"},
      {{"--trace", d + "/FENDO1.DAT", "--video", d + "/3DENG.DAT"}, "--video", "3DENG.DAT", d + "/3DENG.DAT"},
      {{"--video", d + "/../data/./FENDO1.DAT"}, "--video", "fendo1.dat", d + "/../data/./FENDO1.DAT"},
      {{"--audio", e + "/link"}, "--audio", "jx_torvi.s3m", e + "/link"},
      {{"--trace", e + "/hard"}, "--trace", "3DENG.DAT", e + "/hard"},
      {{"--video", d + "/inside_link"}, "--video", "3DENG.DAT", d + "/inside_link"},
      {{"--trace", d + "/plun.exe"}, "--trace", "plun.exe", d + "/plun.exe"},
      {{"--png", d + "/jx_torvi.s3m"}, "--png", "jx_torvi.s3m", d + "/jx_torvi.s3m"},
      {{"--canvas", e + "/link"}, "--canvas", "jx_torvi.s3m", e + "/link"},
      // Names DOS would take for one of the program's, there or not.
      {{"--trace", d + "/JX_TORVI.S3M"}, "--trace", "jx_torvi.s3m", d + "/JX_TORVI.S3M"},
      {{"--audio", d + "/fendo1.DAT"}, "--audio", "fendo1.dat", d + "/fendo1.DAT"},
      {{"--video", d + "/TEXMAP.BIN"}, "--video", "texmap.bin", d + "/TEXMAP.BIN"},
      {{"--png", d + "/texmap.bin"}, "--png", "texmap.bin", d + "/texmap.bin"},
      {{"--trace", e + "/nowhere_yet"}, "--trace", "texmap.bin", e + "/nowhere_yet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outputs[1]);
    std::vector<std::string> args = {"--headless", "--data", d};
    args.insert(args.end(), c.outputs.begin(), c.outputs.end());
    host_test::RunOutcome r = host_test::run_host(short_program, args, kReads);
    EXPECT_EQ(r.exit_code, kExitUsage);
    EXPECT_EQ(r.errors, "host_test: option " + c.option + " names the data file \"" + c.read_as +
                            "\" that the program reads ('" + c.path + "')\n");
    for (const char* name : {"jx_torvi.s3m", "FENDO1.DAT", "3DENG.DAT", "plun.exe"}) {
      const std::vector<std::uint8_t> bytes = host_test::read_file(data / name);
      if (std::string(name) == "plun.exe" && geteuid() != 0) continue;  // not readable to the test either
      EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == std::string("the program's own ") + name)
          << name << " was overwritten";
    }
    // Nothing made in the data folder: not the missing file, nor a still folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 5);
  }
}

// A still's name already in the still folder that leads to one of the
// program's files is refused before anything is written.
TEST(DataFiles, AStillIsNotWrittenOntoAFileTheProgramReads) {
  TempDir dir("still_onto_data_file");
  fs::create_directories(dir / "data");
  std::ofstream(dir / "data" / "jx_torvi.s3m") << "module";
  for (const char* option : {"--png", "--canvas"}) {
    SCOPED_TRACE(option);
    const fs::path stills = dir / (option + 2);
    fs::create_directories(stills);
    const fs::path second = stills / (option == std::string("--png") ? "frame_000002.png" : "canvas_000002.png");
    fs::create_symlink(dir / "data" / "jx_torvi.s3m", second);
    host_test::RunOutcome r = host_test::run_host(
        short_program, {"--headless", "--data", (dir / "data").string(), option, stills.string()}, kReads);
    EXPECT_EQ(r.exit_code, kExitUsage);
    EXPECT_EQ(r.errors, std::string("host_test: option ") + option + ": '" + second.string() +
                            "' leads to the data file \"jx_torvi.s3m\" that the program reads\n");
    const std::vector<std::uint8_t> module = host_test::read_file(dir / "data" / "jx_torvi.s3m");
    EXPECT_EQ(std::string(module.begin(), module.end()), "module");
    EXPECT_EQ(std::distance(fs::directory_iterator(stills), fs::directory_iterator()), 1);  // the link alone
  }
}

// Into the data folder (the current directory by default) beside the
// program's files, onto names DOS would not take for one of them.
TEST(DataFiles, OutputsBesideTheProgramsFilesStayAllowed) {
  TempDir dir("beside_data_files");
  std::ofstream(dir / "jx_torvi.s3m") << "module";
  const std::string d = dir.path().string();
  const std::vector<std::string> args = {"--headless", "--data", d, "--audio", d + "/JX_TORVI.S3M.wav", "--trace",
                                         d + "/fendo1.da", "--video", d + "/v.y4m", "--png", d + "/stills"};
  host_test::RunOutcome r = host_test::run_host(short_program, args, kReads);
  EXPECT_EQ(r.exit_code, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
  const std::vector<std::uint8_t> module = host_test::read_file(dir / "jx_torvi.s3m");
  EXPECT_EQ(std::string(module.begin(), module.end()), "module");
  EXPECT_EQ(host_test::read_wav(dir / "JX_TORVI.S3M.wav").error, "");
}

}  // namespace
}  // namespace host
