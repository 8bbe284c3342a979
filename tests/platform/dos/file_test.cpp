#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <vector>

#include "tests/platform/dos/dos_fixture.h"
#include "tests/platform/dos/in_child.h"

namespace pc::testing {
namespace {

class Files : public DosTest {
 protected:
  Files() {
    folder.write("data/Kumbro.S3M", "module");
    folder.write("data/ten.bin", "0123456789");
    folder.write("data/sub/inner.bin", "inner");
    folder.write("outside.bin", "secret");
  }
  Regs open(const std::string& name, std::uint8_t mode = 0) { return call(with_string(name, 0x3D00 | mode)); }
  Regs read(std::uint16_t handle, std::uint16_t count, std::uint16_t seg, std::uint16_t off) {
    Regs r;
    r.set_ah(0x3F);
    r.set_bx(handle);
    r.set_cx(count);
    r.ds = seg;
    r.set_dx(off);
    return call(r);
  }
  Regs seek(std::uint16_t handle, std::uint8_t method, std::int32_t offset) {
    Regs r;
    r.set_ax(static_cast<std::uint16_t>(0x4200 | method));
    r.set_bx(handle);
    r.set_cx(static_cast<std::uint16_t>(static_cast<std::uint32_t>(offset) >> 16));
    r.set_dx(static_cast<std::uint16_t>(offset));
    return call(r);
  }
  Regs close(std::uint16_t handle) {
    Regs r;
    r.set_ah(0x3E);
    r.set_bx(handle);
    return call(r);
  }
  std::string bytes_at(std::uint16_t seg, std::uint16_t off, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(machine.ram(seg, off)), n);
  }
  std::uint16_t buffer = dos.reserve_image(0x100);
};

TEST_F(Files, NamesMatchWithoutRegardToCase) {
  for (const char* name : {"kumbro.s3m", "KUMBRO.S3M", "Kumbro.S3M", "kUmBrO.s3M"}) {
    SCOPED_TRACE(name);
    Regs r = open(name);
    ASSERT_FALSE(r.carry());
    EXPECT_EQ(read(r.ax(), 6, buffer, 0).ax(), 6);
    EXPECT_EQ(bytes_at(buffer, 0, 6), "module");
    EXPECT_FALSE(close(r.ax()).carry());
  }
}

// Only A to Z fold, each to its own small letter: the characters either side
// of both ranges ('@' and '[' against '`' and '{', ...) and every byte from
// 80h up differ from their neighbours 20h away, as they do on DOS.
TEST_F(Files, OnlyTheLettersAToZMatchInEitherCase) {
  struct Case {
    std::string on_disk, asked;
    bool found;
  };
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz", capitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const Case cases[] = {
      {"a1", "A1", true},
      {"A1", "a1", true},
      {"z1", "Z1", true},
      {"Z1", "z1", true},
      {alphabet, capitals, true},
      {capitals, alphabet, true},
      {"@1", "`1", false},  // 40h and 60h: just below 'A' and 'a'
      {"`1", "@1", false},
      {"[1", "{1", false},  // 5Bh and 7Bh: just above 'Z' and 'z'
      {"{1", "[1", false},
      {"^1", "~1", false},
      {"_1", "\x7F" "1", false},
      {"\xC1" "1", "\xE1" "1", false},  // Latin-1 capital and small A acute
      {"\xE1" "1", "\xC1" "1", false},
      {"\xDA" "1", "\xFA" "1", false},
      {"\x80" "1", "\xA0" "1", false},
      {"\xFF" "1", "\xDF" "1", false},
      {"\xC3\x89" "1", "\xC3\xA9" "1", false},  // UTF-8 capital and small E acute
  };
  std::ostringstream notices;
  dos.set_diagnostics(notices);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << '"' << c.on_disk << "\" asked as \"" << c.asked << '"');
    folder.write(std::filesystem::path("data") / c.on_disk, "case " + c.on_disk);
    Regs r = open(c.asked);
    if (c.found) {
      ASSERT_FALSE(r.carry()) << r.ax();
      const std::uint16_t got = read(r.ax(), 100, buffer, 0).ax();
      EXPECT_EQ(bytes_at(buffer, 0, got), "case " + c.on_disk);
      close(r.ax());
    } else {
      EXPECT_TRUE(r.carry());
      EXPECT_EQ(r.ax(), 2);
      if (!r.carry()) close(r.ax());
    }
    std::filesystem::remove(folder.path() / "data" / c.on_disk);
  }
  EXPECT_EQ(notices.str(), "");  // a name not found says nothing more
}

TEST_F(Files, AnythingOutsideTheFolderIsNotFound) {
  std::ostringstream notices;  // "sub" says it is a folder
  dos.set_diagnostics(notices);
  // Each of these names a file that exists somewhere, but not as a plain name of the folder.
  folder.write("data/c", "c");
  for (const char* name : {"../outside.bin", "..", "sub/inner.bin", "sub\\inner.bin", "c:\\outside.bin",
                           "c:ten.bin", "/etc/passwd", "..\\outside.bin", "ten.bin/", "", "sub", "."}) {
    SCOPED_TRACE(name);
    Regs r = open(name);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax(), std::string(name) == "sub" ? 5 : 2);  // a folder of the folder is no file
  }
}

TEST_F(Files, LinksAreFollowedOnlyWhileTheyStayInsideTheFolder) {
  std::ostringstream notices;
  dos.set_diagnostics(notices);
  namespace fs = std::filesystem;
  const fs::path data = folder.path() / "data";
  folder.write("data2/x.bin", "beside");  // a folder whose name starts as the data folder's does
  struct Link {
    const char* name;
    fs::path target;
    const char* bytes;   // what the file reads; null: refused
    const char* notice;  // the refusal's notice
  };
  const char* kOutside = "leads outside";
  const Link links[] = {
      {"GFX.DAT", folder.path() / "outside.bin", nullptr, kOutside},
      {"up.dat", "../outside.bin", nullptr, kOutside},
      {"passwd", "/etc/passwd", nullptr, kOutside},
      {"gone.dat", folder.path() / "nowhere.bin", nullptr, kOutside},  // dangling, and outside
      {"root.dat", "..", nullptr, kOutside},
      {"beside.dat", "../data2/x.bin", nullptr, kOutside},
      {"abs_beside.dat", folder.path() / "data2" / "x.bin", nullptr, kOutside},
      {"self.dat", ".", nullptr, "itself"},
      {"self_again.dat", "../data", nullptr, "itself"},
      {"self_abs.dat", data, nullptr, "itself"},
      {"loop.dat", "loop.dat", nullptr, "too many links"},
      {"ping.dat", "pong.dat", nullptr, "too many links"},
      {"pong.dat", "ping.dat", nullptr, "too many links"},
      {"far_loop.dat", "../data/far_loop.dat", nullptr, "too many links"},  // a loop by way of outside
      {"ten.lnk", "ten.bin", "0123456789", nullptr},
      {"chain.lnk", "ten.lnk", "0123456789", nullptr},       // a link to a link, both inside
      {"inner.lnk", "sub/inner.bin", "inner", nullptr},      // into a folder of the folder
      {"back.lnk", "../data/ten.bin", "0123456789", nullptr},  // out and in again: the file is inside
      {"abs.lnk", data / "sub" / "inner.bin", "inner", nullptr},  // absolute, to a file inside
      {"via_self.lnk", "self.dat/ten.bin", "0123456789", nullptr},  // through a link to the folder
  };
  for (const Link& l : links) fs::create_symlink(l.target, data / l.name);
  // A chain of 40 links is followed; one more is too many.
  for (int i = 1; i <= 41; ++i)
    fs::create_symlink(i == 41 ? std::string("ten.bin") : "c" + std::to_string(i + 1), data / ("c" + std::to_string(i)));
  int lines = 0;
  auto check = [&](const std::string& name, const char* bytes, const char* notice) {
    SCOPED_TRACE(name);
    Regs r = open(name);
    if (!bytes) {
      EXPECT_TRUE(r.carry());
      EXPECT_EQ(r.ax(), 2);
      std::string text = notices.str();
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), ++lines);
      std::string last = text.substr(text.rfind('\n', text.size() - 2) + 1);
      EXPECT_NE(last.find("\"" + name + "\""), std::string::npos) << last;
      EXPECT_NE(last.find(notice), std::string::npos) << last;
      return;
    }
    ASSERT_FALSE(r.carry());
    std::size_t n = std::strlen(bytes);
    EXPECT_EQ(read(r.ax(), 100, buffer, 0).ax(), n);
    EXPECT_EQ(bytes_at(buffer, 0, n), bytes);
    close(r.ax());
  };
  for (const Link& l : links) check(l.name, l.bytes, l.notice);
  check("c2", "0123456789", nullptr);
  check("c1", nullptr, "too many links");
  EXPECT_EQ(notices.str().find("ten.lnk"), std::string::npos);
}

TEST_F(Files, WhatIsNotAFileIsAccessDeniedWithANotice) {
  // None of these is ever opened: a pipe would wait for a writer, a device
  // could be anything.
  std::ostringstream notices;
  dos.set_diagnostics(notices);
  namespace fs = std::filesystem;
  const fs::path data = folder.path() / "data";
  struct NotAFile {
    const char* name;
    const char* kind;
  };
  std::vector<NotAFile> entries{{"SUB", "a folder"}, {"pipe.s3m", "a named pipe"}, {"sock.dat", "a socket"},
                                {"sub.lnk", "a folder"}};
  ASSERT_EQ(mkfifo((data / "pipe.s3m").c_str(), 0644), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, (data / "sock.dat").c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  fs::create_directory_symlink("sub", data / "sub.lnk");
  if (mknod((data / "null.dat").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)  // where devices may be made
    entries.push_back({"NULL.DAT", "a device"});
  folder.write("data/empty.s3m", "");
  int lines = 0;
  for (const NotAFile& e : entries) {
    SCOPED_TRACE(e.name);
    Regs r = open(e.name);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax(), 5);
    const std::string text = notices.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), ++lines);
    const std::string last = text.substr(text.rfind('\n', text.size() - 2) + 1);
    EXPECT_EQ(last, "dos: cannot open \"" + std::string(e.name) + "\": it is " + e.kind + ", not a file\n");
  }
  ::close(sock);
  // An empty file is a file: it opens and reads nothing.
  Regs empty = open("EMPTY.S3M");
  ASSERT_FALSE(empty.carry());
  EXPECT_EQ(read(empty.ax(), 16, buffer, 0).ax(), 0);
  const std::string text = notices.str();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), lines);
}

// A file the user may not read: as another user than root, whom no mode
// keeps out.
TEST_F(Files, AFileTheUserCannotReadIsAccessDeniedWithANotice) {
  namespace fs = std::filesystem;
  std::ostringstream notices;
  dos.set_diagnostics(notices);
  folder.write("data/secret.bin", "secret");
  fs::permissions(folder.path() / "data" / "secret.bin", fs::perms::none);
  fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  ChildOutcome r = in_child([&](int out) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 99;
    Regs secret = open("SECRET.BIN");
    Regs ten = open("ten.bin");  // beside it, a file the user may read
    put(out, std::to_string(secret.carry()) + " " + std::to_string(secret.ax()) + " " +
                 std::to_string(ten.carry()) + "\n" + notices.str());
    return 0;
  });
  ASSERT_EQ(r.exit_code(), 0);
  EXPECT_EQ(r.text, "1 5 0\ndos: cannot open \"SECRET.BIN\": Permission denied\n");
}

TEST(FolderThroughALink, ServesItsFiles) {
  // The data folder named by a link to it: its files lie inside the folder it stands for.
  TempFolder folder;
  folder.write("real/ten.bin", "0123456789");
  std::filesystem::create_directory_symlink("real", folder.path() / "alias");
  Machine machine;
  Dos dos(machine, folder.path() / "alias");
  dos.start_program();
  std::uint16_t seg = dos.reserve_image(1);
  std::memcpy(machine.ram(seg, 0), "TEN.BIN", 8);
  Regs r;
  r.set_ax(0x3D00);
  r.ds = seg;
  r.set_dx(0);
  machine.interrupt(0x21, r);
  EXPECT_FALSE(r.carry());
}

TEST_F(Files, ExactSpellingWinsOverOtherCases) {
  folder.write("data/TEN.BIN", "ABCDEFGHIJ");
  Regs upper = open("TEN.BIN");
  Regs lower = open("ten.bin");
  Regs mixed = open("Ten.bin");  // first in byte order: "TEN.BIN"
  read(upper.ax(), 1, buffer, 0);
  read(lower.ax(), 1, buffer, 1);
  read(mixed.ax(), 1, buffer, 2);
  EXPECT_EQ(bytes_at(buffer, 0, 3), "A0A");
}

TEST_F(Files, ReadsComeUpShortAtTheEnd) {
  Regs h = open("ten.bin");
  Regs first = read(h.ax(), 4, buffer, 0);
  Regs rest = read(h.ax(), 100, buffer, 4);
  Regs after = read(h.ax(), 100, buffer, 10);
  EXPECT_EQ(first.ax(), 4);
  EXPECT_EQ(rest.ax(), 6);
  EXPECT_EQ(after.ax(), 0);
  EXPECT_FALSE(after.carry());
  EXPECT_EQ(bytes_at(buffer, 0, 10), "0123456789");
  EXPECT_EQ(read(h.ax(), 0, buffer, 0).ax(), 0);
}

TEST_F(Files, AReadLeavesThePositionWhereItStopped) {
  struct Case {
    std::uint32_t from;
    std::uint16_t count;
    std::uint16_t got;
    std::uint32_t position;  // after the read
  };
  for (Case c : {Case{0, 4, 4, 4}, Case{7, 100, 3, 10}, Case{0, 0xFFFF, 10, 10}, Case{10, 5, 0, 10},
                 Case{20, 5, 0, 20}, Case{3, 0, 0, 3}}) {
    SCOPED_TRACE(::testing::Message() << "from " << c.from << ", " << c.count << " bytes");
    Regs h = open("ten.bin");
    seek(h.ax(), 0, static_cast<std::int32_t>(c.from));
    EXPECT_EQ(read(h.ax(), c.count, buffer, 0).ax(), c.got);
    Regs here = seek(h.ax(), 1, 0);
    EXPECT_EQ((std::uint32_t{here.dx()} << 16) | here.ax(), c.position);
    if (c.position < 10) {  // the next read goes on from there
      read(h.ax(), 1, buffer, 0);
      EXPECT_EQ(bytes_at(buffer, 0, 1), std::string(1, static_cast<char>('0' + c.position)));
    }
    close(h.ax());
  }
}

TEST_F(Files, ReadWrapsWithinTheSegment) {
  Regs h = open("ten.bin");
  read(h.ax(), 10, buffer, 0xFFFC);
  EXPECT_EQ(bytes_at(buffer, 0xFFFC, 4), "0123");
  EXPECT_EQ(bytes_at(buffer, 0, 6), "456789");
}

TEST_F(Files, SeekFromStartCurrentAndEnd) {
  std::string big(0x12345, 'x');
  big[0x12340] = 'Y';
  folder.write("data/big.bin", big);
  Regs h = open("big.bin");
  struct Case {
    std::uint8_t method;
    std::int32_t offset;
    std::uint32_t position;
  };
  for (const Case& k : {Case{0, 0x12340, 0x12340}, Case{1, -0x10, 0x12330}, Case{1, 0x10, 0x12340},
                        Case{2, -5, 0x12340}, Case{2, 0, 0x12345}, Case{0, 0x20000, 0x20000}}) {
    Regs r = seek(h.ax(), k.method, k.offset);
    ASSERT_FALSE(r.carry());
    EXPECT_EQ((std::uint32_t{r.dx()} << 16) | r.ax(), k.position);
  }
  seek(h.ax(), 2, -5);
  read(h.ax(), 5, buffer, 0);
  EXPECT_EQ(bytes_at(buffer, 0, 5), "Yxxxx");
  seek(h.ax(), 0, 0x20000);  // past the end: reads give nothing
  EXPECT_EQ(read(h.ax(), 5, buffer, 0).ax(), 0);

  Regs before_start = seek(h.ax(), 1, -0x30000);
  EXPECT_TRUE(before_start.carry());
  Regs bad_method = seek(h.ax(), 3, 0);
  EXPECT_TRUE(bad_method.carry());
  EXPECT_EQ(bad_method.ax(), 1);
}

TEST_F(Files, BadHandlesAreRefused) {
  Regs h = open("ten.bin");
  EXPECT_FALSE(close(h.ax()).carry());
  for (std::uint16_t handle : {h.ax(), std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{19}, std::uint16_t{0xFFFF}}) {
    SCOPED_TRACE(handle);
    for (Regs r : {read(handle, 1, buffer, 0), seek(handle, 0, 0), close(handle)}) {
      EXPECT_TRUE(r.carry());
      EXPECT_EQ(r.ax(), 6);
    }
  }
}

TEST_F(Files, HandlesRunOutAfterFifteenFilesAndComeBackOnClose) {
  std::vector<std::uint16_t> handles;
  for (int i = 0; i < 15; ++i) {
    Regs r = open("ten.bin");
    ASSERT_FALSE(r.carry());
    handles.push_back(r.ax());
  }
  EXPECT_EQ(handles.front(), 5);
  Regs full = open("ten.bin");
  EXPECT_TRUE(full.carry());
  EXPECT_EQ(full.ax(), 4);
  close(handles[3]);
  EXPECT_EQ(open("ten.bin").ax(), handles[3]);  // the lowest free handle again
}

TEST_F(Files, OnlyReadingIsAllowed) {
  for (std::uint8_t mode : {1, 2}) {
    Regs r = open("ten.bin", mode);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax(), 5);
  }
  EXPECT_FALSE(open("ten.bin", 0x40).carry());  // sharing bits do not matter
}

TEST_F(Files, ExitClosesTheFiles) {
  Regs h = open("ten.bin");
  EXPECT_THROW(call_ax(0x4C00), ProgramExit);
  EXPECT_FALSE(dos.files().is_open(h.ax()));
}

TEST_F(Files, PrintWritesUpToTheDollar) {
  std::ostringstream out;
  dos.set_output(out);
  Regs r = call(with_string("Fuck the system..$ not this", 0x0900));
  EXPECT_EQ(out.str(), "Fuck the system..");
  EXPECT_EQ(r.al(), '$');
  call(with_string("$", 0x0900));
  EXPECT_EQ(out.str(), "Fuck the system..");
}

}  // namespace
}  // namespace pc::testing
