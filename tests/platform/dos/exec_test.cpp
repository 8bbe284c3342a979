#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/dos/host_program.h"
#include "tests/platform/dos/dos_fixture.h"
#include "tests/platform/dos/fake_child.h"

namespace pc::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class Exec : public DosTest {
 protected:
  Exec() { dos.set_diagnostics(notices); }

  fs::path data() const { return folder.path() / "data"; }
  void install_child(const fs::path& where) { fs::copy_file(TEST_CHILD, where); }

  // 4B00h with DS:DX at `name` and ES:BX at a parameter block whose command
  // tail is `tail`.
  Regs exec(const std::string& name, const std::string& tail = "") {
    std::uint16_t seg = dos.reserve_image(0x10);
    std::uint8_t* p = machine.ram(seg, 0);
    std::memcpy(p, name.c_str(), name.size() + 1);  // name at 0
    p[0x80] = static_cast<std::uint8_t>(tail.size());  // tail at 80h
    std::memcpy(p + 0x81, tail.data(), tail.size());
    p[0x81 + tail.size()] = 0x0D;
    std::uint8_t block[14] = {0, 0, 0x80, 0, static_cast<std::uint8_t>(seg), static_cast<std::uint8_t>(seg >> 8)};
    std::memcpy(p + 0x40, block, sizeof block);  // parameter block at 40h
    Regs r;
    r.set_ax(0x4B00);
    r.ds = seg;
    r.set_dx(0);
    r.es = seg;
    r.set_bx(0x40);
    return call(r);
  }

  std::vector<std::string> report() const {
    std::ifstream in(data() / "child_report.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::ostringstream notices;
};

TEST_F(Exec, MissingProgramFailsAtOnceWithANotice) {
  install_child(folder.path() / "plun.exe");  // beside the folder, not in it
  fs::create_directory(data() / "sub");
  install_child(data() / "sub" / "plun.exe");
  int lines = 0;
  for (const char* name : {"plun.exe", "../plun.exe", "sub/plun.exe", "sub\\plun.exe"}) {
    SCOPED_TRACE(name);
    const Picos start = machine.now();
    Regs r = exec(name);
    EXPECT_EQ(machine.now(), start);  // no wait at all
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax(), 2);
    std::string text = notices.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), ++lines);
    EXPECT_NE(text.find(name), std::string::npos);
  }
  EXPECT_EQ(dos.last_child_status(), -1);
}

TEST_F(Exec, ProgramThatIsALinkRunsOnlyWhileItStaysInsideTheFolder) {
  install_child(data() / "real_child");
  fs::create_symlink("real_child", data() / "plun.exe");
  setenv("TEST_CHILD_SCRIPT", "w1", 1);
  Regs r = exec("plun.exe");
  unsetenv("TEST_CHILD_SCRIPT");
  EXPECT_FALSE(r.carry());
  EXPECT_EQ(report().back(), "end");
  EXPECT_EQ(notices.str(), "");

  struct Refused {
    fs::path target;
    const char* notice;
  };
  int lines = 0;
  for (const Refused& k : {Refused{"/bin/sh", "leads outside"}, Refused{"plun.exe", "too many links"},
                           Refused{"../data", "itself"}}) {
    SCOPED_TRACE(k.target);
    fs::remove(data() / "plun.exe");
    fs::create_symlink(k.target, data() / "plun.exe");
    r = exec("plun.exe");
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax(), 2);
    const std::string text = notices.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), ++lines);
    const std::string last = text.substr(text.rfind('\n', text.size() - 2) + 1);
    EXPECT_NE(last.find("\"plun.exe\""), std::string::npos) << last;
    EXPECT_NE(last.find(k.notice), std::string::npos) << last;
  }
  EXPECT_EQ(dos.last_child_status(), 0);  // from the first run: the shell never ran
}

TEST_F(Exec, ProgramsStartWithTheChannelAndNothingElseOfOursAndScriptsRunToo) {
  install_child(data() / "plun.exe");
  exec("plun.exe", "d");
  EXPECT_EQ(report().at(3), "fds 0 1 2 3");
  // A script's interpreter reads it through descriptor 4, which stays open in it.
  fs::remove(data() / "plun.exe");
  folder.write("data/plun.exe", std::string("#!/bin/sh\nexec '") + TEST_CHILD + "' d s40\n");
  fs::permissions(data() / "plun.exe", fs::perms::owner_exec, fs::perm_options::add);
  Regs r = exec("plun.exe");
  EXPECT_FALSE(r.carry());
  EXPECT_EQ(notices.str(), "");
  std::vector<std::string> lines = report();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
            (std::vector<std::string>{"args 2", "channel 3", "fds 0 1 2 3 4", "ax 10355", "end"}));
}

TEST_F(Exec, SignalsIgnoredByTheHostsStarterStayIgnoredAndTheHostsOwnGoBack) {
  // As under nohup: SIGHUP ignored from the start; SIGINT handled by the
  // host; SIGPIPE ignored by the host itself for its pipe outputs.
  struct sigaction hup {}, intr {}, pipe {}, old_hup {}, old_int {}, old_pipe {};
  hup.sa_handler = SIG_IGN;
  intr.sa_handler = +[](int) {};
  pipe.sa_handler = SIG_IGN;
  sigaction(SIGHUP, &hup, &old_hup);
  sigaction(SIGINT, &intr, &old_int);
  sigaction(SIGPIPE, &pipe, &old_pipe);
  folder.write("data/plun.exe", "#!/bin/sh\nexec grep SigIgn /proc/self/status >ignored.txt\n");
  fs::permissions(data() / "plun.exe", fs::perms::owner_exec, fs::perm_options::add);
  Regs r = exec("plun.exe");
  sigaction(SIGHUP, &old_hup, nullptr);
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGPIPE, &old_pipe, nullptr);
  ASSERT_FALSE(r.carry());
  std::ifstream in(data() / "ignored.txt");
  std::string label, mask;
  in >> label >> mask;
  ASSERT_EQ(label, "SigIgn:");
  const unsigned long long ignored = std::stoull(mask, nullptr, 16);
  auto bit = [](int sig) { return 1ull << (sig - 1); };
  EXPECT_TRUE(ignored & bit(SIGHUP)) << mask;
  EXPECT_FALSE(ignored & bit(SIGINT)) << mask;
  EXPECT_FALSE(ignored & bit(SIGPIPE)) << mask;
}

TEST_F(Exec, FilesThatCannotRunGiveAnErrorCode) {
  struct Case {
    const char* name;
    const char* bytes;
    bool executable;
    std::uint16_t error;
  };
  for (const Case& k : {Case{"plain.exe", "#!/bin/sh\nexit 0\n", false, 5}, Case{"dos.exe", "MZ\x90\x00", true, 0x0B},
                        Case{"junk.exe", "not a program at all", true, 0x0B}}) {
    SCOPED_TRACE(k.name);
    folder.write(fs::path("data") / k.name, k.bytes);
    if (k.executable) fs::permissions(data() / k.name, fs::perms::owner_exec, fs::perm_options::add);
    Regs r = exec(k.name);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax(), k.error);
  }
}

TEST_F(Exec, WhatIsNotAFileIsNotRunAndSaysWhatItIs) {
  struct NotAFile {
    const char* name;
    const char* kind;
  };
  std::vector<NotAFile> entries{{"FOLDER.EXE", "a folder"}, {"pipe.exe", "a named pipe"}};
  fs::create_directory(data() / "folder.exe");
  ASSERT_EQ(mkfifo((data() / "pipe.exe").c_str(), 0755), 0);
  if (mknod((data() / "null.exe").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)  // where devices may be made
    entries.push_back({"null.exe", "a device"});
  int lines = 0;
  for (const NotAFile& e : entries) {
    SCOPED_TRACE(e.name);
    Regs r = exec(e.name);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax(), 5);
    const std::string text = notices.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), ++lines);
    const std::string last = text.substr(text.rfind('\n', text.size() - 2) + 1);
    EXPECT_EQ(last, "dos: cannot run \"" + std::string(e.name) + "\": it is " + e.kind + ", not a file\n");
  }
  EXPECT_EQ(dos.last_child_status(), -1);
}

TEST_F(Exec, ChildRunsInTheDataFolderWithTheHostEnvironmentAndTheCommandTail) {
  install_child(data() / "PLUN.EXE");
  setenv("TEST_CHILD_SCRIPT", "w1", 1);
  setenv("DEMO_INT_F0_FD", "99", 1);  // replaced by the real channel
  Regs r = exec("plun.exe");  // found without regard to case
  EXPECT_FALSE(r.carry());
  EXPECT_EQ(report(), (std::vector<std::string>{report()[0], "args 0", "channel 3", "end"}));
  exec("plun.exe", " one  two\tthree");
  EXPECT_EQ(report()[1], "args 3");
  unsetenv("TEST_CHILD_SCRIPT");
  unsetenv("DEMO_INT_F0_FD");
}

TEST_F(Exec, MachineRunsInRealTimeWithInterruptsWhileTheChildRuns) {
  install_child(data() / "plun.exe");
  setenv("TEST_CHILD_SCRIPT", "w300", 1);
  const std::uint8_t* ticks = machine.ram(0x40, 0x6C);
  machine.cli();  // the caller's flag; DOS enables interrupts while it waits
  Regs& cpu = machine.cpu();
  const std::uint16_t ss = cpu.ss, sp = cpu.sp();
  const Picos t0 = machine.now();
  const std::uint8_t ticks_before = ticks[0];
  auto wall_start = Clock::now();
  Regs r = exec("plun.exe", "");
  auto wall = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - wall_start).count();
  unsetenv("TEST_CHILD_SCRIPT");
  EXPECT_FALSE(r.carry());
  Picos ran = machine.now() - t0;
  EXPECT_GE(ran, 300 * kPicosPerSecond / 1000);
  EXPECT_LE(ran, static_cast<Picos>(wall) * 1000);  // never ahead of the wall clock
  EXPECT_GE(ticks[0] - ticks_before, 5);  // 18.2 Hz for 0.3 s and more
  EXPECT_FALSE(machine.interrupt_flag());
  EXPECT_EQ(cpu.ss, ss);
  EXPECT_EQ(cpu.sp(), sp);
}

TEST_F(Exec, VolumeRequestsAreServedInOrderByTheCurrentVectorF0) {
  install_child(data() / "plun.exe");
  int volume = 32;
  std::vector<int> after;
  FarPtr control = machine.register_handler("volume control", [&](Regs& r) {
    if (r.al() == 's') {
      volume = r.ah();
      r.set_ax(r.ah());
    } else if (r.al() == '-') {
      volume = std::max(volume - 1, 0);
    } else {
      volume = std::min(volume + 1, 64);
    }
    after.push_back(volume);
  });
  // Nothing installed yet: the BIOS's IRET gives the request back.
  exec("plun.exe", "s40 -");
  EXPECT_EQ(report(), (std::vector<std::string>{report()[0], "args 2", "channel 3", "ax 10355", "ax 45", "end"}));

  machine.set_vector(0xF0, control);
  exec("plun.exe", "s0 - + s64 + s40 -");
  EXPECT_EQ(after, (std::vector<int>{0, 0, 1, 64, 64, 40, 39}));
  std::vector<std::string> lines = report();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()),
            (std::vector<std::string>{"ax 0", "ax 45", "ax 43", "ax 64", "ax 43", "ax 40", "ax 45", "end"}));
}

TEST_F(Exec, EachRequestGoesToTheHandlerVectorF0HoldsAtItsMoment) {
  // The first handler hands vector F0h to a second one as it serves: the
  // next request, later in the same run, goes there.
  folder.write("data/plun.exe", "#!/bin/sh\n");  // found and checked as a program, never run
  fs::permissions(data() / "plun.exe", fs::perms::owner_exec, fs::perm_options::add);
  FakeClock clock(machine);
  FakeChild child(clock);
  child.send_at(milliseconds(100), std::string{'s', 1});
  child.send_at(milliseconds(200), std::string{'s', 2});
  child.end_at(milliseconds(300));
  dos.set_child_starter(start_fake(child), clock);
  std::vector<std::string> served;
  FarPtr second = machine.register_handler("second", [&](Regs& r) {
    served.push_back("second " + std::to_string(r.ah()));
    r.set_ax(0x2222);
  });
  machine.set_vector(0xF0, machine.register_handler("first", [&](Regs& r) {
    served.push_back("first " + std::to_string(r.ah()));
    r.set_ax(0x1111);
    machine.set_vector(0xF0, second);
  }));
  EXPECT_FALSE(exec("plun.exe").carry());
  EXPECT_EQ(served, (std::vector<std::string>{"first 1", "second 2"}));
  ASSERT_EQ(child.answers().size(), 2u);
  EXPECT_EQ(child.answers()[0].ax, 0x1111);
  EXPECT_EQ(child.answers()[1].ax, 0x2222);
}

TEST_F(Exec, UpTo256AnswersWaitForAChildThatDoesNotReadThem) {
  // Requests written ahead as far as the channel takes them, and none of
  // their answers read: 256 of them are served and wait, the rest stay
  // unread, whatever room the socket itself has.
  install_child(data() / "plun.exe");
  exec("plun.exe", "q2000 w500 u");
  EXPECT_EQ(report().at(3), "unread 256");
}

TEST_F(Exec, ChildThatCrashesOrIsKilledEndsTheWaitLikeANormalEnd) {
  install_child(data() / "plun.exe");
  struct Case {
    const char* script;
    int status;
  };
  for (const Case& k : {Case{"x3", 3}, Case{"abort", 128 + SIGABRT}, Case{"kill", 128 + SIGKILL}}) {
    SCOPED_TRACE(k.script);
    Regs r = exec("plun.exe", k.script);
    EXPECT_FALSE(r.carry());
    EXPECT_EQ(dos.last_child_status(), k.status);
  }
}

TEST_F(Exec, StoppingTheRunEndsTheChild) {
  install_child(data() / "plun.exe");
  int ticks = 0;
  machine.set_vector(0x08, machine.register_handler("stopper", [&](Regs&) {
    machine.out8(0x20, 0x20);
    if (++ticks == 3) throw RunStopped("time is up");
  }));
  auto start = Clock::now();
  EXPECT_THROW(exec("plun.exe", "w60000"), RunStopped);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));  // far less than the child's minute
  std::string pid_line = report().at(0);
  pid_t pid = std::stoi(pid_line.substr(4));
  EXPECT_EQ(kill(pid, 0), -1);  // ended and reaped
  EXPECT_EQ(errno, ESRCH);
}

TEST_F(Exec, ChildThatWritesFasterThanItReadsWaitsWhileTheMachineRunsOn) {
  // The child writes a flood of requests and reads none of the answers; the
  // machine must keep running (here until the 20th timer tick, about a second,
  // stops the run).
  // The child's alarm ends it after 20 s in any case, so a machine stuck on it
  // fails the test instead of hanging it.
  install_child(data() / "plun.exe");
  int ticks = 0;
  machine.set_vector(0x08, machine.register_handler("stopper", [&](Regs&) {
    machine.out8(0x20, 0x20);
    if (++ticks == 20) throw RunStopped("time is up");
  }));
  int served = 0;
  machine.set_vector(0xF0, machine.register_handler("count", [&](Regs&) { ++served; }));
  auto start = Clock::now();
  EXPECT_THROW(exec("plun.exe", "a20 f1000000 w60000"), RunStopped);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  EXPECT_GT(served, 0);
  EXPECT_EQ(report().at(3), "flood");
}

TEST(HostProgramChannel, TakesNoRequestsOnceTheChildHasEnded) {
  // The child leaves behind a process of its own session that keeps the
  // channel; once the child's end has been seen, that process's requests
  // are refused, not left for the channel to serve.
  TempFolder folder;
  fs::copy_file(TEST_CHILD, folder.path() / "plun.exe");
  int file = ::open((folder.path() / "plun.exe").c_str(), O_RDONLY | O_CLOEXEC);
  ChildStart started = HostProgram::start(file, "plun.exe", folder.path(), {"g"});
  ::close(file);
  ASSERT_TRUE(started.child) << started.why;
  const auto give_up = Clock::now() + std::chrono::seconds(20);
  while (!started.child->ended() && Clock::now() < give_up) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(started.child->ended(), 0);
  folder.write("go", "");
  std::string line;
  while (line.empty() && Clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::ifstream in(folder.path() / "grandchild_report.txt");
    std::getline(in, line);
  }
  EXPECT_EQ(line, "refused EPIPE");
}

}  // namespace
}  // namespace pc::testing
