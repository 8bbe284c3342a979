#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pc/pc.h"
#include "player/data_layout.h"
#include "player/player.h"
#include "programs/launcher/launcher.h"
#include "tests/platform/dos/dos_fixture.h"
#include "tests/platform/dos/fake_child.h"

namespace {

namespace fs = std::filesystem;
using pc::testing::TempFolder;

std::string hex(unsigned v, int digits) {
  char text[8];
  std::snprintf(text, sizeof text, "%0*X", digits, v);
  return text;
}

// Passes a port's writes on to the device that owns it, telling `tap` first.
class PortTap : public pc::IoDevice {
 public:
  PortTap(pc::IoDevice* inner, std::function<void(std::uint16_t, std::uint8_t)> tap)
      : inner_(inner), tap_(std::move(tap)) {}
  std::uint8_t in8(std::uint16_t port) override { return inner_ ? inner_->in8(port) : 0xFF; }
  void out8(std::uint16_t port, std::uint8_t value) override {
    tap_(port, value);
    if (inner_) inner_->out8(port, value);
  }
  bool out16(std::uint16_t port, std::uint16_t value) override {
    tap_(port, static_cast<std::uint8_t>(value));
    return inner_ && inner_->out16(port, value);
  }
  pc::Picos when_port_matches(std::uint16_t port, std::uint8_t mask, std::uint8_t value, pc::Picos from) override {
    return inner_ ? inner_->when_port_matches(port, mask, value, from) : pc::kNever;
  }

 private:
  pc::IoDevice* inner_;
  std::function<void(std::uint16_t, std::uint8_t)> tap_;
};

// The launcher on a fresh PC whose data folder holds what each test puts there.
// Every step the program takes is written down as a word: DOS and BIOS calls,
// DAC, timer-control and GF1 writes (the GF1's voice and register traffic as
// one "gf1" per stretch), volume requests with the volume they found.
class Launcher : public ::testing::Test {
 protected:
  Launcher() {
    pc.dos.set_diagnostics(notices);
    pc.dos.start_program();
    player = std::make_unique<player::Player>(pc.machine, pc.dos.reserve_image(player::layout::kDataParagraphs));
    pc::Machine& m = pc.machine;
    std::vector<std::uint16_t> ports{0x3C8, 0x3C9, 0x43, 0x220};
    for (std::uint16_t p = 0x322; p <= 0x327; ++p) ports.push_back(p);
    for (std::uint16_t port : ports) {
      taps.push_back(std::make_unique<PortTap>(m.bus().device_at(port), [this](std::uint16_t p, std::uint8_t v) {
        on_port(p, v);
      }));
      m.bus().claim(port, taps.back().get());
    }
    m.on_software_interrupt([this](std::uint8_t n, const pc::Regs& r) { on_interrupt(n, r); });
  }

  void on_port(std::uint16_t port, std::uint8_t value) {
    if (pc.machine.in_hardware_interrupt()) return;  // the music's own traffic
    if (port == 0x3C8 && !mode_set) return note("dac index " + hex(value, 2));
    if (port == 0x3C9 && !mode_set) return note("dac " + hex(value, 2));
    if (port == 0x43) return note("pit " + hex(value, 2));
    if (port == 0x220) return note("mix " + hex(value, 2));
    if (port >= 0x322 && (events.empty() || events.back() != "gf1")) note("gf1");
  }

  void on_interrupt(std::uint8_t n, const pc::Regs& r) {
    pc::Machine& m = pc.machine;
    if (n == 0x10) {
      mode_set = true;
      volumes.push_back(player->master_volume());
      return note("bios " + hex(r.ax(), 4));
    }
    if (n == 0xF0) {
      volumes.push_back(player->master_volume());
      f0_times.push_back(m.now());
      return note("f0 " + hex(r.ax(), 4));
    }
    if (n != 0x21) return;
    switch (r.ah()) {
      case 0x4A: return note("dos 4A " + hex(r.bx(), 4) + " es=" + hex(r.es, 4));
      case 0x48: return note("dos 48 " + hex(r.bx(), 4));
      case 0x49: return note("dos 49 es=" + hex(r.es, 4));
      case 0x4C: return note("dos 4C " + hex(r.al(), 2));
      case 0x3D:
      case 0x4B: {
        std::string name(reinterpret_cast<const char*>(m.ram(r.ds, r.dx())));
        if (r.ah() == 0x4B) {
          exec_regs = r;
          exec_time = m.now();
        }
        return note("dos " + hex(r.ah(), 2) + " " + name);
      }
      default: return note("dos " + hex(r.ah(), 2));
    }
  }
  void note(const std::string& event) { events.push_back(event); }

  void install_child(const std::string& script) {
    fs::copy_file(TEST_CHILD, folder.path() / "plun.exe");
    setenv("TEST_CHILD_SCRIPT", script.c_str(), 1);
  }
  void install_module() { fs::copy_file(fs::path(DEMO_DATA_DIR) / "kumbro.s3m", folder.path() / "kumbro.s3m"); }

  int run() {
    try {
      launcher::run_launcher(pc, *player);
    } catch (const pc::ProgramExit& e) {
      return e.code();
    }
    ADD_FAILURE() << "the launcher returned instead of exiting";
    return -1;
  }

  std::vector<std::string> report() const {
    std::ifstream in(folder.path() / "child_report.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  ~Launcher() override { unsetenv("TEST_CHILD_SCRIPT"); }

  TempFolder folder;
  pc::Pc pc{folder.path()};
  std::ostringstream notices;
  std::unique_ptr<player::Player> player;
  std::vector<std::unique_ptr<PortTap>> taps;
  std::vector<std::string> events;
  std::vector<int> volumes;
  std::vector<pc::Picos> f0_times;
  pc::Regs exec_regs;
  pc::Picos exec_time = 0;
  bool mode_set = false;
};

std::vector<std::string> steps_around(const std::string& stack_segment, const std::vector<std::string>& during) {
  std::vector<std::string> steps{"dos 4A 2710 es=0800", "dos 48 0080",
                                 "dac index 00", "dac 00", "dac 00", "dac 00",
                                 "dac index 07", "dac 00", "dac 00", "dac 00",
                                 "gf1",                          // player_init: the card's reset
                                 "dos 3D kumbro.s3m",            // player_load: no such module here
                                 "pit 34", "pit 34", "pit 34", "pit 34", "mix 01",  // player_start
                                 "dos 4B plun.exe"};
  steps.insert(steps.end(), during.begin(), during.end());
  for (const char* s : {"mix 03", "pit 34", "gf1", "bios 0003"}) steps.push_back(s);  // player_stop, text mode
  steps.push_back("dos 49 es=" + stack_segment);
  steps.push_back("dos 4C 00");
  return steps;
}

TEST_F(Launcher, StepsComeInTheirOrderAndExecGetsItsParameterBlock) {
  install_child("w20");
  EXPECT_EQ(run(), 0);
  const std::uint16_t stack = exec_regs.ss;
  EXPECT_EQ(events, steps_around(hex(stack, 4), {}));
  // What it opens and runs is what the host keeps every output off.
  std::set<std::string> named;
  for (const std::string& e : events)
    if (e.starts_with("dos 3D ") || e.starts_with("dos 4B ")) named.insert(e.substr(7));
  EXPECT_EQ(named, std::set<std::string>(launcher_data_files().begin(), launcher_data_files().end()));

  // The stack is the stack_block, kept across the exec.
  EXPECT_EQ(stack, 0x0800 + 0x2710 + 1);
  EXPECT_EQ(exec_regs.sp(), 0x07FE);
  EXPECT_EQ(report().back(), "end");  // the child ran to its end
  // The parameter block: environment 0, the empty tail, both FCB pointers at one empty FCB.
  pc::Machine& m = pc.machine;
  auto word = [&](std::uint16_t seg, std::uint16_t off) { return m.read16(seg, off); };
  std::uint16_t bs = exec_regs.es, bx = exec_regs.bx();
  EXPECT_EQ(word(bs, bx), 0);
  std::uint16_t tail_off = word(bs, bx + 2), tail_seg = word(bs, bx + 4);
  EXPECT_EQ(m.read8(tail_seg, tail_off), 0);
  EXPECT_EQ(m.read8(tail_seg, tail_off + 1), 0x0D);
  EXPECT_EQ(word(bs, bx + 6), word(bs, bx + 10));
  EXPECT_EQ(word(bs, bx + 8), word(bs, bx + 12));
  std::uint16_t fcb_off = word(bs, bx + 6), fcb_seg = word(bs, bx + 8);
  std::string fcb;
  for (int i = 0; i < 37; ++i) fcb += static_cast<char>(m.read8(fcb_seg, static_cast<std::uint16_t>(fcb_off + i)));
  EXPECT_EQ(fcb, std::string(1, '\0') + std::string(11, ' ') + std::string(25, '\0'));
  EXPECT_TRUE(pc.dos.allocated_blocks().empty());  // DOS took everything back at the exit
}

TEST_F(Launcher, ChildSetsLowersAndRaisesTheMusicVolumeThroughF0) {
  install_module();
  install_child("s40 - + s0 - s64 + s40 w50");
  EXPECT_EQ(run(), 0);
  EXPECT_GT(player->instrument_count(), 0);  // the module loaded beside the launcher's blocks
  // The volume before each request and, last, after the child.
  EXPECT_EQ(volumes, (std::vector<int>{32, 40, 39, 40, 0, 0, 64, 64, 40}));
  std::vector<std::string> lines = report();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
            (std::vector<std::string>{"args 0", "channel 3", "ax 40", "ax 45", "ax 43", "ax 0", "ax 45", "ax 64",
                                      "ax 43", "ax 40", "end"}));
  EXPECT_GT(player->interrupts(), 0u);  // the music played while the child ran
}

// The volume's edges through the channel: 's' takes any AH, '-' stops at 0
// and any other AL steps towards 64 and no further (from above 64 that is
// down to 64). Only 's' (73h) and '-' (2Dh) are requests of their own: their
// neighbours, their capitals and their codes with the top bit set all raise
// the volume and leave AX as it was, AH too.
TEST_F(Launcher, TheVolumeStaysInItsRangeAndOnlySAndMinusAreRequestsOfTheirOwn) {
  struct Request {
    const char* word;  // for the test child
    int ax;            // the answer
    int volume;        // the master volume after it
  };
  const Request requests[] = {
      {"s65", 65, 65},      {"+", '+', 64},   {"s255", 255, 255}, {"-", '-', 254},   {"s63", 63, 63},
      {"+", '+', 64},       {"+", '+', 64},   {"s1", 1, 1},       {"-", '-', 0},     {"-", '-', 0},
      {"s64", 64, 64},      {"-", '-', 63},   {"s10", 10, 10},
      {"i114.7", 0x0772, 11},  // 'r'
      {"i116.7", 0x0774, 12},  // 't'
      {"i83.7", 0x0753, 13},   // 'S'
      {"i44.7", 0x072C, 14},   // ','
      {"i46.7", 0x072E, 15},   // '.'
      {"i0.7", 0x0700, 16},
      {"i255.7", 0x07FF, 17},
      {"i243.7", 0x07F3, 18},  // 's' + 80h
      {"i173.7", 0x07AD, 19},  // '-' + 80h
      {"i45.255", 0xFF2D, 18},  // '-' whatever AH
      {"i115.0", 0, 0},         // 's' 0
  };
  install_module();
  std::string script;
  std::vector<std::string> answers{"args 0", "channel 3"};
  std::vector<int> expected_volumes{32};
  for (const Request& r : requests) {
    script += std::string(r.word) + " ";
    answers.push_back("ax " + std::to_string(r.ax));
    expected_volumes.push_back(r.volume);
  }
  answers.push_back("end");
  install_child(script);
  EXPECT_EQ(run(), 0);
  // The volume before each request and, last, after the child.
  EXPECT_EQ(volumes, expected_volumes);
  std::vector<std::string> lines = report();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), answers);
}

TEST_F(Launcher, MusicFollowsTheChildsRequestsAtTheirMomentsAndStopsAtItsEnd) {
  // A child on a wall clock of the test's: louder one second after the start,
  // softer a second later, the end at three seconds.
  install_module();
  folder.write("plun.exe", "#!/bin/sh\n");  // found and checked as a program, never run
  fs::permissions(folder.path() / "plun.exe", fs::perms::owner_exec, fs::perm_options::add);
  pc::testing::FakeClock clock(pc.machine);
  pc::testing::FakeChild child(clock);
  child.send_at(std::chrono::seconds(1), std::string{'s', 64});
  child.send_at(std::chrono::seconds(2), std::string{'s', 8});
  child.end_at(std::chrono::seconds(3));
  pc.dos.set_child_starter(pc::testing::start_fake(child), clock);
  pc::Picos ended = 0;
  pc.machine.set_trace_sink([&](const std::string& line) {
    if (line.find(" ended ") != std::string::npos) ended = pc.machine.now();
  });
  EXPECT_EQ(run(), 0);
  const pc::Picos second = pc::kPicosPerSecond;
  EXPECT_EQ(f0_times, (std::vector<pc::Picos>{exec_time + second, exec_time + 2 * second}));
  EXPECT_EQ(volumes, (std::vector<int>{32, 64, 8}));  // before each request, then at the mode set
  EXPECT_EQ(ended, exec_time + 3 * second);
  ASSERT_EQ(child.answers().size(), 2u);
  EXPECT_EQ(child.answers()[0].ax, 64);
  EXPECT_EQ(child.answers()[1].ax, 8);
}

TEST_F(Launcher, ChildExitCodeIsNotPassedOn) {
  install_child("x7");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(pc.dos.last_child_status(), 7);
}

TEST_F(Launcher, MissingPlunExeStopsTheMusicAtOnceAndStillEndsWithZero) {
  const pc::Picos start = pc.machine.now();
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(events, steps_around(hex(exec_regs.ss, 4), {}));
  EXPECT_LT(pc.machine.now() - start, pc::kPicosPerSecond / 10);
  const std::string notice = notices.str();
  EXPECT_NE(notice.find("plun.exe"), std::string::npos);
  EXPECT_EQ(std::count(notice.begin(), notice.end(), '\n'), 1);
}

TEST(LauncherMain, RunsWithItsOwnPlayerAndExitsWithZero) {
  TempFolder folder;
  pc::Pc pc(folder.path());
  std::ostringstream notices;
  pc.dos.set_diagnostics(notices);
  pc.dos.start_program();
  int code = -1;
  try {
    launcher_main(pc);
  } catch (const pc::ProgramExit& e) {
    code = e.code();
  }
  EXPECT_EQ(code, 0);
  EXPECT_EQ(pc.machine.handler_name(pc.machine.vector(0x08)), "bios timer");
  EXPECT_EQ(pc.machine.handler_name(pc.machine.vector(0xF0)), "bios iret");
}

}  // namespace
