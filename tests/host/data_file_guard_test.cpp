// showone's data files are kept from its outputs whichever of them the data
// folder holds, and whether or not the user may read them: an output that
// leads to one is refused with one line and exit status 2 before anything
// is written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/host/file_readers.h"
#include "tests/host/program_process.h"

namespace host_test {
namespace {

namespace fs = std::filesystem;

const char* const kShowOneFiles[] = {"jx_torvi.s3m", "fendo1.dat", "3DENG.DAT"};

std::set<std::string> entries_of(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

std::string refusal(const std::string& option, const std::string& read_as, const std::string& path) {
  return "showone: option " + option + " names the data file \"" + read_as + "\" that the program reads ('" + path +
         "')\n";
}

// A folder holding one of the files alone, the others missing: that file is
// still one of the program's, by a hard link from elsewhere or a link in the
// folder, for every output.
TEST(DataFileGuard, EachDataFileIsKeptWhenTheOthersAreMissing) {
  for (const char* name : kShowOneFiles) {
    SCOPED_TRACE(name);
    TempDir dir(std::string("guard_alone_") + name);
    const fs::path data = dir / "data", elsewhere = dir / "elsewhere";
    fs::create_directories(data);
    fs::create_directories(elsewhere);
    fs::copy_file(fs::path(DEMO_DATA_DIR) / name, data / name);
    fs::create_hard_link(data / name, elsewhere / "hard");
    fs::create_symlink(name, data / "link");
    const std::vector<std::uint8_t> bytes = read_file(data / name);
    const std::set<std::string> before = entries_of(data);
    for (const char* option : {"--video", "--audio", "--trace"}) {
      for (const fs::path& path : {elsewhere / "hard", data / "link"}) {
        SCOPED_TRACE(std::string(option) + " " + path.string());
        ProcessOutcome r =
            run_process(SHOWONE_EXE, {"--headless", "--data", data.string(), "--seconds", "0.1", option, path.string()});
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.errors, refusal(option, name, path.string()));
        EXPECT_EQ(read_file(data / name), bytes) << "overwritten";
        EXPECT_EQ(entries_of(data), before);
      }
    }
  }
}

// The module, alone in a folder the user may read, is a file the user may
// not read: DOS would still find it (and be refused it), so it is still the
// program's.
TEST(DataFileGuard, AModuleTheUserMayNotReadIsKeptToo) {
  TempDir dir("guard_unreadable");
  const fs::path data = dir / "data", elsewhere = dir / "elsewhere";
  fs::create_directories(data);
  fs::create_directories(elsewhere);
  const fs::path module = data / "jx_torvi.s3m";
  fs::copy_file(fs::path(DEMO_DATA_DIR) / "jx_torvi.s3m", module);
  fs::create_hard_link(module, elsewhere / "hard");
  const std::vector<std::uint8_t> bytes = read_file(module);
  ASSERT_EQ(chmod(module.c_str(), 0000), 0);
  ASSERT_EQ(chmod(elsewhere.c_str(), 0777), 0);  // room for the user's outputs, were they allowed
  for (const fs::path& path : {module, elsewhere / "hard"}) {
    SCOPED_TRACE(path);
    ProcessOutcome r = run_process(
        SHOWONE_EXE, {"--headless", "--data", data.string(), "--seconds", "0.1", "--trace", path.string()},
        become_nobody);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.errors, refusal("--trace", "jx_torvi.s3m", path.string()));
  }
  ASSERT_EQ(chmod(module.c_str(), 0644), 0);
  EXPECT_EQ(read_file(module), bytes) << "overwritten";
  EXPECT_EQ(entries_of(data), std::set<std::string>{"jx_torvi.s3m"});
}

// The folder spells the module otherwise than the program asks for it, and
// the output is a new file that DOS would take for the module: under the
// program's own spelling (the exact spelling wins), or one that comes first
// in byte order among the spellings. The run would then read its own output
// as its module.
TEST(DataFileGuard, ANewFileThatDosWouldTakeForTheModuleIsRefused) {
  struct Case {
    const char* on_disk;
    const char* output;
  };
  const Case cases[] = {
      {"JX_TORVI.S3M", "jx_torvi.s3m"},
      {"Jx_torvi.s3m", "JX_TORVI.S3M"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.on_disk) + ", output " + c.output);
    TempDir dir("guard_spelling");
    const fs::path data = dir / "data";
    fs::create_directories(data);
    fs::copy_file(fs::path(DEMO_DATA_DIR) / "jx_torvi.s3m", data / c.on_disk);
    const std::vector<std::uint8_t> bytes = read_file(data / c.on_disk);
    const fs::path output = data / c.output;
    ProcessOutcome r = run_process(
        SHOWONE_EXE, {"--headless", "--data", data.string(), "--seconds", "0.1", "--trace", output.string()});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.errors.rfind("showone: option --trace names the data file \"jx_torvi.s3m\"", 0), 0u) << r.errors;
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
    EXPECT_EQ(read_file(data / c.on_disk), bytes) << "overwritten";
    EXPECT_EQ(entries_of(data), std::set<std::string>{c.on_disk});
  }
}

}  // namespace
}  // namespace host_test
