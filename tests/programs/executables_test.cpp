// The three executables hand the host their program's own list of the files
// it reads: an output named after any of them is refused, in the
// executable's name, before anything runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "programs/launcher/launcher.h"
#include "programs/showone/showone.h"
#include "programs/showtwo/showtwo.h"
#include "tests/frame/temp_folder.h"

extern char** environ;

namespace {

struct Executable {
  const char* name;
  const char* path;
  std::span<const std::string_view> (*data_files)();
};
const Executable kExecutables[] = {
    {"showone", SHOWONE_EXE, &showone_data_files},
    {"showtwo", SHOWTWO_EXE, &showtwo_data_files},
    {"launcher", LAUNCHER_EXE, &launcher_data_files},
};

struct Ran {
  int status = -1;
  std::string errors;
};

// Runs `path` with `args`, standard error into `errors`.
Ran run(const char* path, std::vector<std::string> args, const std::filesystem::path& errors) {
  args.insert(args.begin(), path);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  Ran ran;
  EXPECT_EQ(posix_spawn(&pid, path, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  waitpid(pid, &ran.status, 0);
  std::ifstream in(errors);
  ran.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return ran;
}

TEST(ProgramExecutables, RefuseAnOutputOntoAnyFileTheirProgramReads) {
  // Every program's files are in the folder, so a list that names another
  // program's files does not pass for the right one.
  frame_test::TempFolder data;
  for (const Executable& e : kExecutables)
    for (std::string_view file : e.data_files()) std::ofstream(data.path() / file) << "x";
  const std::filesystem::path errors = data.path() / "errors.txt";
  for (const Executable& e : kExecutables) {
    ASSERT_FALSE(e.data_files().empty()) << e.name;
    for (std::string_view file : e.data_files()) {
      SCOPED_TRACE(std::string(e.name) + " over " + std::string(file));
      const std::filesystem::path output = data.path() / file;
      const Ran ran = run(e.path, {"--headless", "--data", data.path().string(), "--seconds", "1", "--audio",
                                   output.string()},
                          errors);
      EXPECT_TRUE(WIFEXITED(ran.status) && WEXITSTATUS(ran.status) == 2) << "status " << ran.status;
      EXPECT_EQ(ran.errors.rfind(std::string(e.name) + ": ", 0), 0u) << ran.errors;
      EXPECT_NE(ran.errors.find('"' + std::string(file) + '"'), std::string::npos) << ran.errors;
      EXPECT_EQ(std::filesystem::file_size(output), 1u);  // nothing written over it
    }
  }
}

}  // namespace
