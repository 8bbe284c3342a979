// A folder of the data folder swapped, again and again, with a link to a
// folder outside, while DOS opens and runs files through a link into it. Whatever the moment of
// each swap, what is read or run is the file inside, or nothing. The same
// for a file or a program swapped with a named pipe: what DOS opens or runs
// is never the pipe, and nothing waits on it.
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/platform/dos/dos_fixture.h"
#include "tests/platform/dos/folder_swapper.h"

namespace pc::testing {
namespace {

namespace fs = std::filesystem;

class LinkSwap : public DosTest {
 protected:
  // data/sub holds the file `name`; outside/ a file of that name as well;
  // data/swap is a link to outside/. start() sets data/sub and data/swap
  // swapping until stop().
  void prepare(const std::string& name, const std::string& inside, const std::string& outside, bool executable) {
    dos.set_diagnostics(notices);
    folder.write(fs::path("data/sub") / name, inside);
    folder.write(fs::path("outside") / name, outside);
    if (executable)
      for (fs::path p : {data() / "sub" / name, folder.path() / "outside" / name})
        fs::permissions(p, fs::perms::owner_exec, fs::perm_options::add);
    fs::create_directory_symlink(folder.path() / "outside", data() / "swap");
  }
  void start() { swapper = std::make_unique<FolderSwapper>(data(), "sub", "swap"); }
  long stop() { return swapper->stop(); }

  fs::path data() const { return folder.path() / "data"; }

  // The name `program` and a 4B00h parameter block with an empty command
  // tail, in the program's image; run_program() then asks DOS to run it.
  void place_program_name(const char* program) {
    exec_segment = dos.reserve_image(4);
    std::uint8_t* p = machine.ram(exec_segment, 0);
    std::memcpy(p, program, std::strlen(program) + 1);
    p[0x20] = 0;  // empty command tail at 20h
    p[0x21] = 0x0D;
    const std::uint8_t block[14] = {0, 0, 0x20, 0, static_cast<std::uint8_t>(exec_segment),
                                    static_cast<std::uint8_t>(exec_segment >> 8)};
    std::memcpy(p + 0x30, block, sizeof block);
  }
  Regs run_program() {
    Regs r;
    r.set_ax(0x4B00);
    r.ds = r.es = exec_segment;
    r.set_dx(0);
    r.set_bx(0x30);
    machine.interrupt(0x21, r);
    return r;
  }
  std::uint16_t exec_segment = 0;

  // The file name `file` and a 16-byte buffer in the program's image;
  // open_file() then opens it (3D00h), read_and_close() reads a handle's
  // first bytes and closes it.
  void place_file_name(const char* file) {
    name_segment = dos.reserve_image(1);
    std::memcpy(machine.ram(name_segment, 0), file, std::strlen(file) + 1);
    buffer_segment = dos.reserve_image(1);
  }
  Regs open_file() {
    Regs r;
    r.set_ax(0x3D00);
    r.ds = name_segment;
    r.set_dx(0);
    machine.interrupt(0x21, r);
    return r;
  }
  std::string read_and_close(std::uint16_t handle) {
    Regs r;
    r.set_ah(0x3F);
    r.set_bx(handle);
    r.set_cx(16);
    r.ds = buffer_segment;
    r.set_dx(0);
    machine.interrupt(0x21, r);
    const std::string got(reinterpret_cast<const char*>(machine.ram(buffer_segment, 0)), r.ax());
    r = Regs();
    r.set_ah(0x3E);
    r.set_bx(handle);
    machine.interrupt(0x21, r);
    return got;
  }
  std::uint16_t name_segment = 0, buffer_segment = 0;

  std::ostringstream notices;
  std::unique_ptr<FolderSwapper> swapper;
};

TEST_F(LinkSwap, ReadsThroughASwappedFolderNeverReadOutside) {
  prepare("m.s3m", "inside", "OUTSIDE", false);
  fs::create_symlink("sub/m.s3m", data() / "song.s3m");
  place_file_name("SONG.S3M");
  int inside = 0, outside = 0, refused = 0;
  start();
  swapper->during(std::chrono::milliseconds(300), std::chrono::seconds(3), [&] {
    const Regs r = open_file();
    if (r.carry()) {
      ++refused;
    } else {
      (read_and_close(r.ax()) == "inside" ? inside : outside) += 1;
    }
    return inside + refused + outside < 1500;
  });
  const long swaps = stop();
  EXPECT_EQ(outside, 0);
  EXPECT_GT(swaps, 100);  // the folder did change under the reads
  EXPECT_GT(inside, 0);
  EXPECT_GT(refused, 0);  // and reads met the link to outside
}

TEST_F(LinkSwap, ProgramsRunThroughASwappedFolderNeverRunOutside) {
  // Each program appends its place to a log beside the data folder.
  const std::string log = (folder.path() / "ran.txt").string();
  prepare("plun.exe", "#!/bin/sh\necho inside >>'" + log + "'\n", "#!/bin/sh\necho OUTSIDE >>'" + log + "'\n", true);
  fs::create_symlink("sub/plun.exe", data() / "plun.exe");
  place_program_name("plun.exe");
  int started = 0, refused = 0;
  start();
  swapper->during(std::chrono::milliseconds(300), std::chrono::seconds(4), [&] {
    const Regs r = run_program();
    (r.carry() ? refused : started) += 1;
    return started + refused < 100;
  });
  const long swaps = stop();
  std::ifstream in(log);
  int inside = 0, outside = 0;
  for (std::string line; std::getline(in, line);) (line == "inside" ? inside : outside) += 1;
  EXPECT_EQ(outside, 0);
  EXPECT_GT(swaps, 100);
  EXPECT_GT(inside, 0);
  EXPECT_GT(refused, 0);
  EXPECT_EQ(inside, started);  // each program started ran to its end, as the file that was checked
}

// Stands in for the writer of the named pipes `entries` of `folder` once
// `moves` has not changed for two seconds: DOS waiting on a pipe then fails
// the test (`waited`) instead of hanging it.
class PipeWatchdog {
 public:
  PipeWatchdog(fs::path folder, std::vector<std::string> entries, const std::atomic<long>& moves)
      : thread_([this, folder = std::move(folder), entries = std::move(entries), &moves] {
          using Clock = std::chrono::steady_clock;
          long seen = -1;
          for (auto still = Clock::now(); !done_; std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
            if (moves != seen) {
              seen = moves;
              still = Clock::now();
            } else if (Clock::now() - still > std::chrono::seconds(2)) {
              waited = true;
              for (const std::string& entry : entries)
                if (int fd = ::open((folder / entry).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) ::close(fd);
            }
          }
        }) {}
  ~PipeWatchdog() { stop(); }
  void stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::atomic<bool> waited{false};

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

TEST_F(LinkSwap, AFileSwappedForANamedPipeIsNeverWaitedOnNorOpened) {
  // The module and a named pipe trade places again and again while DOS opens
  // the module: each open gives the file or refuses the pipe, at once. The
  // entry may change between DOS's look at it and its open, so what counts
  // is what was opened: a handle DOS gives out reads the module, never the
  // pipe (which would read nothing, its writer never there).
  dos.set_diagnostics(notices);
  folder.write("data/song.s3m", "module");
  ASSERT_EQ(mkfifo((data() / "pipe").c_str(), 0644), 0);
  place_file_name("SONG.S3M");
  std::atomic<long> opens{0};
  PipeWatchdog watchdog(data(), {"song.s3m", "pipe"}, opens);
  int files = 0, refused = 0, not_the_file = 0;
  FolderSwapper swapper(data(), "song.s3m", "pipe");
  swapper.during(std::chrono::milliseconds(300), std::chrono::seconds(4), [&] {
    const Regs r = open_file();
    ++opens;
    if (!r.carry()) {
      ++files;
      not_the_file += read_and_close(r.ax()) != "module";
    } else {
      EXPECT_EQ(r.ax(), 5);
      ++refused;
    }
    return files + refused < 1500 && !watchdog.waited;
  });
  watchdog.stop();
  EXPECT_GT(swapper.stop(), 100);
  EXPECT_FALSE(watchdog.waited) << "an open waited for the pipe's writer";
  EXPECT_EQ(not_the_file, 0) << "of " << files << " opens that DOS gave out";
  EXPECT_GT(files, 0);
  EXPECT_GT(refused, 0);
  const std::string text = notices.str();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), refused);  // one line for each refusal
}

TEST_F(LinkSwap, AProgramSwappedForANamedPipeIsNeverWaitedOnNorStarted) {
  // The same for a program that DOS runs: each run starts the script, or is
  // refused at once as a named pipe, whatever moment the swap came at.
  dos.set_diagnostics(notices);
  const std::string log = (folder.path() / "ran.txt").string();
  folder.write("data/plun.exe", "#!/bin/sh\necho ran >>'" + log + "'\n");
  fs::permissions(data() / "plun.exe", fs::perms::owner_exec, fs::perm_options::add);
  ASSERT_EQ(mkfifo((data() / "pipe").c_str(), 0755), 0);
  place_program_name("PLUN.EXE");
  std::atomic<long> runs{0};
  PipeWatchdog watchdog(data(), {"plun.exe", "pipe"}, runs);
  int started = 0, refused = 0;
  FolderSwapper swapper(data(), "plun.exe", "pipe");
  swapper.during(std::chrono::milliseconds(300), std::chrono::seconds(6), [&] {
    const Regs r = run_program();
    ++runs;
    if (r.carry()) {
      EXPECT_EQ(r.ax(), 5);
      ++refused;
    } else {
      ++started;
    }
    return started + refused < 300 && !watchdog.waited;
  });
  watchdog.stop();
  EXPECT_GT(swapper.stop(), 100);
  EXPECT_FALSE(watchdog.waited) << "a run waited for the pipe's writer";
  EXPECT_GT(started, 0);
  EXPECT_GT(refused, 0);
  // Every refusal names the pipe; none comes from trying to start it.
  std::istringstream lines(notices.str());
  int pipe_lines = 0;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(line, "dos: cannot run \"PLUN.EXE\": it is a named pipe, not a file");
    ++pipe_lines;
  }
  EXPECT_EQ(pipe_lines, refused);
  std::ifstream in(log);
  int ran = 0;
  for (std::string line; std::getline(in, line);) ran += line == "ran";
  EXPECT_EQ(ran, started);
}

}  // namespace
}  // namespace pc::testing
