// A folder of the data folder swapped, again and again, with a link to a
// folder outside, while DOS opens and runs files through a link into it. Whatever the moment of
// each swap, what is read or run is the file inside, or nothing.
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <sstream>
#include <thread>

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

  std::ostringstream notices;
  std::unique_ptr<FolderSwapper> swapper;
};

TEST_F(LinkSwap, ReadsThroughASwappedFolderNeverReadOutside) {
  prepare("m.s3m", "inside", "OUTSIDE", false);
  fs::create_symlink("sub/m.s3m", data() / "song.s3m");
  std::uint16_t name = dos.reserve_image(1);
  std::memcpy(machine.ram(name, 0), "SONG.S3M", 9);
  std::uint16_t buffer = dos.reserve_image(1);
  int inside = 0, outside = 0, refused = 0;
  start();
  swapper->during(std::chrono::milliseconds(300), std::chrono::seconds(3), [&] {
    Regs r;
    r.set_ax(0x3D00);
    r.ds = name;
    r.set_dx(0);
    machine.interrupt(0x21, r);
    if (r.carry()) {
      ++refused;
    } else {
      const std::uint16_t handle = r.ax();
      r = Regs();
      r.set_ah(0x3F);
      r.set_bx(handle);
      r.set_cx(16);
      r.ds = buffer;
      r.set_dx(0);
      machine.interrupt(0x21, r);
      const std::string got(reinterpret_cast<const char*>(machine.ram(buffer, 0)), r.ax());
      (got == "inside" ? inside : outside) += 1;
      r = Regs();
      r.set_ah(0x3E);
      r.set_bx(handle);
      machine.interrupt(0x21, r);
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
  std::uint16_t seg = dos.reserve_image(4);
  std::uint8_t* p = machine.ram(seg, 0);
  std::memcpy(p, "plun.exe", 9);
  p[0x20] = 0;  // empty command tail at 20h
  p[0x21] = 0x0D;
  const std::uint8_t block[14] = {0, 0, 0x20, 0, static_cast<std::uint8_t>(seg), static_cast<std::uint8_t>(seg >> 8)};
  std::memcpy(p + 0x30, block, sizeof block);
  int started = 0, refused = 0;
  start();
  swapper->during(std::chrono::milliseconds(300), std::chrono::seconds(4), [&] {
    Regs r;
    r.set_ax(0x4B00);
    r.ds = r.es = seg;
    r.set_dx(0);
    r.set_bx(0x30);
    machine.interrupt(0x21, r);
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

TEST_F(LinkSwap, AFileSwappedForANamedPipeIsNeverWaitedOn) {
  // The module and a named pipe trade places again and again while DOS opens
  // the module: each open gives the file or refuses the pipe, at once. An
  // open that waited for a writer would stop the machine; a watchdog stands
  // in for the writer once nothing has moved for two seconds, so such a wait
  // fails the test instead of hanging it.
  dos.set_diagnostics(notices);
  folder.write("data/song.s3m", "module");
  ASSERT_EQ(mkfifo((data() / "pipe").c_str(), 0644), 0);
  std::uint16_t name = dos.reserve_image(1);
  std::memcpy(machine.ram(name, 0), "SONG.S3M", 9);
  std::atomic<long> opens{0};
  std::atomic<bool> done{false}, waited{false};
  std::thread watchdog([&] {
    using Clock = std::chrono::steady_clock;
    long seen = -1;
    for (auto still = Clock::now(); !done; std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
      if (opens != seen) {
        seen = opens;
        still = Clock::now();
      } else if (Clock::now() - still > std::chrono::seconds(2)) {
        waited = true;
        for (const char* entry : {"song.s3m", "pipe"})
          if (int fd = ::open((data() / entry).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) ::close(fd);
      }
    }
  });
  int files = 0, refused = 0;
  FolderSwapper swapper(data(), "song.s3m", "pipe");
  swapper.during(std::chrono::milliseconds(300), std::chrono::seconds(4), [&] {
    Regs r;
    r.set_ax(0x3D00);
    r.ds = name;
    r.set_dx(0);
    machine.interrupt(0x21, r);
    ++opens;
    if (!r.carry()) {
      ++files;
      const std::uint16_t handle = r.ax();
      r = Regs();
      r.set_ah(0x3E);
      r.set_bx(handle);
      machine.interrupt(0x21, r);
    } else {
      EXPECT_EQ(r.ax(), 5);
      ++refused;
    }
    return files + refused < 1500 && !waited;
  });
  done = true;
  watchdog.join();
  EXPECT_GT(swapper.stop(), 100);
  EXPECT_FALSE(waited) << "an open waited for the pipe's writer";
  EXPECT_GT(files, 0);
  EXPECT_GT(refused, 0);
  const std::string text = notices.str();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), refused);  // one line for each refusal
}

}  // namespace
}  // namespace pc::testing
