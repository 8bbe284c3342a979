// What an output turns out to be once opened, for each kind of file a name
// can lead to: opened without truncating and without waiting, made only where
// nothing was, and refused with the reason where nothing can be written.
#include "host/outputs/open_output.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/host/file_readers.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using host_test::TempDir;

TEST(OpenOutput, EachKindOfFileOpensAsWhatItIs) {
  TempDir dir("open_kinds");
  std::ofstream(dir / "old") << "kept until the run starts";
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink("made_through_the_link", dir / "nowhere_yet");
  fs::create_directories(dir / "folder");
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, (dir / "socket").c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  struct Case {
    std::string what;
    fs::path path;
    bool regular, seekable, awaiting_reader, made;
    std::string error;  // the reason, when it cannot be opened
  };
  const Case cases[] = {
      {"a new file", dir / "new", true, true, false, true, ""},
      {"a file that is there", dir / "old", true, true, false, false, ""},
      {"a link that leads nowhere yet", dir / "nowhere_yet", true, true, false, true, ""},
      {"a named pipe without a reader", dir / "fifo", false, false, true, false, ""},
      {"an open pipe", "/dev/fd/" + std::to_string(pipe_ends[1]), false, false, false, false, ""},
      {"the null device", "/dev/null", false, true, false, false, ""},
      {"a folder", dir / "folder", false, false, false, false, "Is a directory"},
      {"a socket's name", dir / "socket", false, false, false, false, "No such device or address"},
      {"a missing folder", dir / "missing" / "x", false, false, false, false, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenedOutput opened = open_output(c.path);
    if (!c.error.empty()) {
      EXPECT_FALSE(opened);
      EXPECT_EQ(opened.error, "cannot write '" + c.path.string() + "': " + c.error);
      continue;
    }
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_EQ(opened.regular, c.regular);
    EXPECT_EQ(opened.seekable, c.seekable);
    EXPECT_EQ(opened.awaiting_reader, c.awaiting_reader);
    EXPECT_EQ(!opened.created.empty(), c.made);
    EXPECT_EQ(identity_of_descriptor(opened.fd.get()), std::optional<FileIdentity>(opened.identity));
  }
  EXPECT_EQ(host_test::read_text(dir / "old"), "kept until the run starts") << "truncated on opening";
  EXPECT_TRUE(fs::is_regular_file(dir / "made_through_the_link"));
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  close(listener);
}

// A file the run made goes again when the run is refused; one that was there
// stays, and so does one whose name leads elsewhere by then.
TEST(OpenOutput, OnlyAFileTheRunMadeIsRemoved) {
  TempDir dir("open_removal");
  std::ofstream(dir / "old") << "old";
  OpenedOutput made = open_output(dir / "new");
  OpenedOutput there = open_output(dir / "old");
  OpenedOutput replaced = open_output(dir / "replaced");
  fs::remove(dir / "replaced");
  std::ofstream(dir / "replaced") << "someone else's";
  made.remove_if_created();
  there.remove_if_created();
  replaced.remove_if_created();
  EXPECT_FALSE(fs::exists(dir / "new"));
  EXPECT_EQ(host_test::read_text(dir / "old"), "old");
  EXPECT_EQ(host_test::read_text(dir / "replaced"), "someone else's");
}

}  // namespace
}  // namespace host
