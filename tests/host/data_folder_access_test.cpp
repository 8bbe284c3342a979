// A data folder that its user may list but not enter, or enter but not list,
// ends the run at once with one line and exit status 1; one that may be
// listed and entered serves the run. Run as another user than root, whom no
// mode keeps out, with the folder the user's own or another's, so that each
// class of the mode bits is the one that counts once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/host/file_readers.h"
#include "tests/host/program_process.h"

namespace host_test {
namespace {

TEST(DataFolderAccess, AFolderTheUserMayNotBothListAndEnterEndsTheRunWithOneLine) {
  struct Case {
    unsigned mode;
    bool users_own;  // owned by the user who runs the program, else by root
    bool readable;   // both listed and entered
  };
  const Case cases[] = {
      // Listed, not entered: read without search.
      {0444, false, false},
      {0666, false, false},
      {0644, false, false},
      {0400, true, false},
      {0600, true, false},
      {0477, true, false},  // the others' bits do not count for the owner
      // Entered, not listed: search without read.
      {0111, false, false},
      {0333, false, false},
      {0100, true, false},
      {0300, true, false},
      // Both.
      {0555, false, true},
      {0755, false, true},
      {0500, true, true},
      {0700, true, true},
  };
  if (geteuid() != 0) GTEST_SKIP() << "giving the folder to another user takes root";
  TempDir dir("folder_access");
  const std::filesystem::path data = dir / "data";
  std::filesystem::create_directories(data);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << std::oct << c.mode << (c.users_own ? ", the user's own" : ""));
    ASSERT_EQ(chown(data.c_str(), c.users_own ? kNobody : 0, c.users_own ? kNobody : 0), 0);
    ASSERT_EQ(chmod(data.c_str(), c.mode), 0);
    ProcessOutcome r = run_process(SHOWONE_EXE, {"--headless", "--data", data.string(), "--seconds", "0.05",
                                                 "--trace", "/dev/null"},
                                   become_nobody);
    if (c.readable) {
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_EQ(r.errors, "");
    } else {
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.errors, "showone: data folder '" + data.string() + "' cannot be read: Permission denied\n");
    }
  }
  chmod(data.c_str(), 0755);
}

}  // namespace
}  // namespace host_test
