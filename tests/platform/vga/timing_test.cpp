// Frame timing derived from the registers: lines, refresh rate, retrace and
// blanking, the input status bits, polling waits and the start-address latch.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/vga/vga_fixture.h"

namespace vga_test {
namespace {

struct ModeTiming {
  const char* name;
  std::function<void(VgaMachine&)> set;
  int lines;
  double hz;
  int retrace_first, retrace_last;
  int blank_first, blank_last;
  int visible_lines;
  int width;
};
void PrintTo(const ModeTiming& m, std::ostream* os) { *os << m.name; }

// What the beam does on every line of one frame, seen from outside.
struct FrameProfile {
  int lines = 0;
  int retrace_first = -1, retrace_last = -1;
  int blank_first = -1, blank_last = -1;
};

void run_to_next_line(VgaMachine& pc) { pc.m.run_until(pc.vga.next_line_start()); }

FrameProfile profile_one_frame(VgaMachine& pc) {
  while (pc.vga.current_line() != 0) run_to_next_line(pc);
  FrameProfile p;
  do {
    int line = pc.vga.current_line();
    if (pc.vga.in_vertical_retrace()) {
      if (p.retrace_first < 0) p.retrace_first = line;
      p.retrace_last = line;
    }
    if (pc.vga.in_vertical_blank()) {
      if (p.blank_first < 0) p.blank_first = line;
      p.blank_last = line;
    }
    ++p.lines;
    run_to_next_line(pc);
  } while (pc.vga.current_line() != 0);
  return p;
}

class ModeTimingTest : public ::testing::TestWithParam<ModeTiming> {};

TEST_P(ModeTimingTest, LinesRefreshRetraceBlankingAndVisibleArea) {
  const ModeTiming& want = GetParam();
  VgaMachine pc;
  want.set(pc);
  pc.next_frame();  // a whole frame in the new mode
  pc.next_frame();
  FrameProfile p = profile_one_frame(pc);
  EXPECT_EQ(p.lines, want.lines);
  EXPECT_EQ(p.retrace_first, want.retrace_first);
  EXPECT_EQ(p.retrace_last, want.retrace_last);
  EXPECT_EQ(p.blank_first, want.blank_first);
  EXPECT_EQ(p.blank_last, want.blank_last);

  pc.next_frame();
  pc::FrameImage first = pc.sink.last;
  pc.next_frame();
  // The period is exact to the picosecond; frame starts are whole picoseconds.
  EXPECT_NEAR(static_cast<double>(pc.sink.last.display_time - first.display_time),
              static_cast<double>(first.frame_period), 1.0);
  EXPECT_NEAR(pc.sink.last.refresh_hz(), want.hz, 0.0005);
  EXPECT_EQ(pc.sink.last.height, want.visible_lines);
  EXPECT_EQ(pc.sink.last.width, want.width);
  EXPECT_EQ(pc.sink.last.number, first.number + 1);
}

// Bit 0 on the last displayed line and the one below it: clear while that
// line is drawn, set from its horizontal display end, and set all through the
// lines below the display (their horizontal display time included) until the
// next frame's first line.
TEST_P(ModeTimingTest, DisplayDisabledBitAtTheBottomOfTheDisplay) {
  const ModeTiming& want = GetParam();
  VgaMachine pc;
  want.set(pc);
  pc.next_frame();
  const int last = want.visible_lines - 1;
  while (pc.vga.current_line() != last) run_to_next_line(pc);
  EXPECT_EQ(pc.m.in8(0x3DA) & 0x01, 0x00);
  pc.m.wait_port(0x3DA, 0x01, 0x01);
  EXPECT_EQ(pc.vga.current_line(), last) << "set at the horizontal display end of the last line";
  run_to_next_line(pc);
  ASSERT_EQ(pc.vga.current_line(), last + 1);
  EXPECT_EQ(pc.m.in8(0x3DA) & 0x01, 0x01) << "set from the start of the first line below the display";
  pc.m.wait_port(0x3DA, 0x01, 0x00);
  EXPECT_EQ(pc.vga.current_line(), 0) << "clear again only on the next frame's first line";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ModeTimingTest,
    ::testing::Values(
        // 800 dots at 25.175 MHz, vertical total 1BFh.
        ModeTiming{"mode_13h", [](VgaMachine& pc) { pc.set_mode(0x13); }, 449, 70.0863, 412, 413, 406, 440, 400, 320},
        // 400 dots at half the 25 MHz clock: the same lines, 40 characters of 8 pixels.
        ModeTiming{"mode_0dh", [](VgaMachine& pc) { pc.set_mode(0x0D); }, 449, 70.0863, 412, 413, 406, 440, 400, 320},
        // 900 dots at 28.322 MHz, 80 characters of 9 dots.
        ModeTiming{"mode_03h", [](VgaMachine& pc) { pc.set_mode(0x03); }, 449, 70.0868, 412, 413, 406, 440, 400, 720},
        // Vertical total 240h; display end 1FFh cut by the blank start at 1E7h.
        ModeTiming{"mode_320x162", set_mode_320x162, 578, 54.4446, 511, 525, 487, 560, 487, 320},
        // Vertical total 20Dh; 64 characters displayed.
        ModeTiming{"mode_256x240", set_mode_256x240, 527, 59.7127, 490, 491, 487, 517, 480, 256},
        ModeTiming{"mode_320x240", set_mode_320x240, 578, 54.4446, 511, 525, 487, 546, 487, 320}),
    [](const ::testing::TestParamInfo<ModeTiming>& info) { return std::string(info.param.name); });

TEST(FrameTiming, FramesFollowTheExactDotClockWithoutDrift) {
  VgaMachine pc;
  pc.set_mode(0x13);
  // 449 lines of 800 dots at 25.175 MHz: frame n starts at (n - 1) * 359,200 dots.
  for (int i = 0; i < 1000; ++i) pc.next_frame();
  for (std::uint64_t n : {pc.sink.last.number}) {
    unsigned __int128 dots = static_cast<unsigned __int128>(n - 1) * 449 * 800;
    EXPECT_EQ(pc.sink.last.display_time, static_cast<pc::Picos>(dots * pc::kPicosPerSecond / 25'175'000));
  }
}

TEST(FrameTiming, ClockAndCharacterWidthSetTheLineLength) {
  // Mode 13h's 100 characters: 8 dots at 25.175 MHz, 9 dots, 28.322 MHz, and the clock halved.
  struct Case {
    std::uint8_t misc, clocking;
    double line_us;
  };
  for (Case c : {Case{0x63, 0x01, 31.7776}, Case{0x63, 0x00, 35.7498}, Case{0x67, 0x01, 28.2466},
                 Case{0x63, 0x09, 63.5551}}) {
    VgaMachine pc;
    pc.set_mode(0x13);
    pc.m.out8(0x3C2, c.misc);
    pc.write_indexed(0x3C4, {{0x01, c.clocking}});
    pc.next_frame();
    pc.next_frame();
    double line_us = static_cast<double>(pc.sink.last.frame_period) / 449 / 1e6;
    EXPECT_NEAR(line_us, c.line_us, 0.0001) << "misc " << int(c.misc) << " clocking " << int(c.clocking);
  }
}

TEST(RetraceWait, ReturnsAtTheStartOfTheRetraceLine) {
  VgaMachine pc;
  pc.set_mode(0x13);
  pc.next_frame();
  pc.wait_retrace_start();
  EXPECT_EQ(pc.vga.current_line(), 412);
  EXPECT_EQ(pc.m.now(), pc.vga.line_start() + pc::kPortAccessCost);  // the read that saw the bit
  EXPECT_EQ(pc.m.in8(0x3DA) & 0x08, 0x08);
}

TEST(RetraceWait, CalledDuringARetraceWaitsForTheNextOne) {
  VgaMachine pc;
  pc.set_mode(0x13);
  pc.wait_retrace_start();
  pc::Picos first = pc.vga.line_start();
  pc.wait_retrace_start();  // still line 412: this one must wait a whole frame
  EXPECT_EQ(pc.vga.current_line(), 412);
  EXPECT_EQ(pc.vga.line_start() - first, pc.vga.frame_period());
}

TEST(RetraceWait, EndOfRetraceIsTheLineWhoseLowBitsMatchTheEndRegister) {
  VgaMachine pc;
  set_mode_320x162(pc);
  pc.wait_retrace_start();
  EXPECT_EQ(pc.vga.current_line(), 511);
  pc.m.wait_port(0x3DA, 0x08, 0x00);
  EXPECT_EQ(pc.vga.current_line(), 526);  // 20Eh: low 4 bits Eh
}

TEST(RetraceWait, ARetraceThatNeverComesIsAMachineFault) {
  VgaMachine pc;
  pc.set_mode(0x13);
  // Retrace start 3FFh, far beyond the vertical total of 1BFh.
  pc.write_indexed(0x3D4, {{0x11, 0x0E}, {0x07, 0x9F}, {0x10, 0xFF}});
  pc.next_frame();
  EXPECT_THROW(pc.m.wait_port(0x3DA, 0x08, 0x08), pc::MachineFault);
  // Waiting for the end of the last retrace still works: it is over.
  EXPECT_NO_THROW(pc.m.wait_port(0x3DA, 0x08, 0x00));
}

TEST(InputStatus, DisplayDisabledBitFollowsTheBeamAcrossLinesAndFrames) {
  VgaMachine pc;
  pc.set_mode(0x13);
  pc.wait_retrace_start();
  // Below the display end the bit stays set until the next frame's first line.
  pc.m.wait_port(0x3DA, 0x01, 0x00);
  EXPECT_EQ(pc.vga.current_line(), 0);
  pc::Picos line = pc.vga.line_start();
  EXPECT_EQ(pc.m.now(), line + pc::kPortAccessCost);
  // In the display it is clear up to the horizontal display end (80 of 100
  // characters) and set for the rest of the line.
  pc.m.wait_port(0x3DA, 0x01, 0x01);
  pc::Picos period = pc.vga.frame_period() / 449;
  EXPECT_EQ(pc.vga.current_line(), 0);
  EXPECT_EQ(pc.m.now() - pc::kPortAccessCost - line, period * 80 / 100);
  pc.m.wait_port(0x3DA, 0x01, 0x00);
  EXPECT_EQ(pc.vga.current_line(), 1);
  EXPECT_EQ(pc.m.now(), pc.vga.line_start() + pc::kPortAccessCost);
  EXPECT_EQ(pc.m.in8(0x3DA) & 0x09, 0x00);
}

// 13h's lines are 31.777557... us: the clock's fraction makes some a
// picosecond longer than the others, and on either length the bit is set from
// 80 of the line's 100 characters on. (A read takes a port access: even lines
// are read a picosecond before their display end, odd lines at it.)
TEST(InputStatus, TheDisplayEndKeepsItsPlaceOnLinesOfBothLengths) {
  VgaMachine pc;
  pc.set_mode(0x13);
  pc.wait_retrace_start();
  pc.m.wait_port(0x3DA, 0x01, 0x00);  // line 0 begins
  std::set<pc::Picos> lengths[2];
  for (int y = 0; y < 400; ++y) {
    ASSERT_EQ(pc.vga.current_line(), y);
    pc::Picos start = pc.vga.line_start();
    pc::Picos end = pc.vga.next_line_start();
    lengths[y & 1].insert(end - start);
    pc::Picos display_end = start + (end - start) * 80 / 100;
    bool odd = y & 1;
    pc.m.run_until(odd ? display_end : display_end - 1);
    EXPECT_EQ(pc.m.in8(0x3DA) & 0x01, odd ? 0x01 : 0x00) << "line " << y;
    pc.m.run_until(end);
  }
  EXPECT_EQ(lengths[0].size(), 2u);
  EXPECT_EQ(lengths[1].size(), 2u);
}

TEST(StartAddress, IsLatchedAtTheRetraceStartAndUsedFromTheNextFrame) {
  VgaMachine pc;
  pc.set_mode(0x13);
  pc.next_frame();
  pc.m.run_until(pc.m.now() + 2'000'000'000);  // some lines into the display
  ASSERT_LT(pc.vga.current_line(), 400);
  pc.write_indexed(0x3D4, {{0x0C, 0x12}, {0x0D, 0x34}});
  pc.next_frame();
  EXPECT_EQ(pc.sink.last.start_address, 0u) << "the frame on display when the start was written";
  pc.next_frame();
  EXPECT_EQ(pc.sink.last.start_address, 0x1234u);

  // Written just after the retrace started: too late for the next frame.
  pc.wait_retrace_start();
  pc.write_indexed(0x3D4, {{0x0C, 0x00}, {0x0D, 0x50}});
  pc.next_frame();
  EXPECT_EQ(pc.sink.last.start_address, 0x1234u);
  pc.next_frame();
  EXPECT_EQ(pc.sink.last.start_address, 0x0050u);
}

// The card works out the beam only when asked: with no sink at all it has
// no event, and polling waits and status reads land where they do with one.
TEST(Beam, WaitsAndStatusReadsAreTheSameWithAndWithoutASink) {
  struct Case {
    const char* name;
    std::function<void(VgaMachine&)> set;
  };
  const Case cases[] = {{"mode_13h", [](VgaMachine& pc) { pc.set_mode(0x13); }},
                        {"mode_03h", [](VgaMachine& pc) { pc.set_mode(0x03); }},
                        {"mode_320x162", set_mode_320x162},
                        {"mode_256x240", set_mode_256x240}};
  for (const Case& c : cases) {
    VgaMachine with_sink, without;
    without.vga.set_frame_sink(nullptr);
    std::vector<std::pair<pc::Picos, int>> seen[2];
    int side = 0;
    for (VgaMachine* pc : {&with_sink, &without}) {
      c.set(*pc);
      for (int frame = 0; frame < 3; ++frame) {
        pc->wait_retrace_start();
        seen[side].push_back({pc->m.now(), pc->vga.current_line()});
        pc->m.wait_port(0x3DA, 0x01, 0x00);  // the display begins
        pc->m.run_until(pc->m.now() + 7'000'000'000);  // somewhere in the display
        seen[side].push_back({pc->m.now(), pc->m.in8(0x3DA)});
        pc->m.wait_port(0x3DA, 0x01, 0x01);
        seen[side].push_back({pc->m.now(), pc->vga.current_line()});
      }
      ++side;
    }
    EXPECT_EQ(seen[0], seen[1]) << c.name;
    EXPECT_EQ(without.vga.next_event(), pc::kNever) << c.name << ": nothing to deliver, nothing scheduled";
    EXPECT_EQ(without.sink.count, 0) << c.name;
  }
}

// A sink that does not look at the pixels gets the same frames at the same
// moments (numbers, times, sizes, start addresses) while the card draws
// nothing, and waits and status reads land where they do with pixels; once
// it wants them again, the frames are what a sink that always had them saw.
TEST(Beam, FramesWithoutPixelsComeAtTheSameMomentsAndThePixelsComeBack) {
  struct Recorder : pc::FrameSink {
    explicit Recorder(pc::Machine& m) : m(m) {}
    void on_frame(const pc::FrameImage& f) override {
      seen.push_back({f.number, f.display_time, m.now(), f.width, f.height, f.start_address});
      last = f;
    }
    bool wants_pixels() const override { return pixels; }
    struct Seen {
      std::uint64_t number;
      pc::Picos shown, at;
      int width, height;
      std::uint32_t start;
      bool operator==(const Seen&) const = default;
    };
    pc::Machine& m;
    bool pixels = true;
    std::vector<Seen> seen;
    pc::FrameImage last;
  };
  struct Case {
    const char* name;
    std::function<void(VgaMachine&)> set;
    bool move_display_end = false;  // in the middle of every frame, the display end 48 lines down and back
  };
  const Case cases[] = {{"mode_13h", [](VgaMachine& pc) { pc.set_mode(0x13); }},
                        {"mode_03h", [](VgaMachine& pc) { pc.set_mode(0x03); }},
                        {"mode_320x162", set_mode_320x162},
                        {"mode_256x240", set_mode_256x240},
                        {"mode_13h, display end moved mid-frame", [](VgaMachine& pc) { pc.set_mode(0x13); }, true}};
  for (const Case& c : cases) {
    VgaMachine with, without;
    Recorder with_pixels(with.m), no_pixels(without.m);
    with.vga.set_frame_sink(&with_pixels);
    without.vga.set_frame_sink(&no_pixels);
    no_pixels.pixels = false;
    std::vector<std::pair<pc::Picos, int>> polls[2];
    int side = 0;
    for (VgaMachine* pc : {&with, &without}) {
      c.set(*pc);
      for (int frame = 0; frame < 4; ++frame) {
        pc->wait_retrace_start();
        polls[side].push_back({pc->m.now(), pc->vga.current_line()});
        pc->m.write8(0xA000, static_cast<std::uint16_t>(frame * 331), static_cast<std::uint8_t>(frame + 1));
        pc->write_indexed(0x3D4, {{0x0D, static_cast<std::uint8_t>(frame)}});
        pc->m.wait_port(0x3DA, 0x01, 0x00);
        pc->m.run_until(pc->m.now() + 7'000'000'000);
        polls[side].push_back({pc->m.now(), pc->m.in8(0x3DA)});
        if (c.move_display_end) pc->write_indexed(0x3D4, {{0x12, static_cast<std::uint8_t>(frame % 2 ? 0x8F : 0xBF)}});
        pc->m.wait_port(0x3DA, 0x01, 0x01);
        polls[side].push_back({pc->m.now(), pc->vga.current_line()});
      }
      pc->m.run_until(pc->m.now() + 40'000'000'000);
      ++side;
    }
    EXPECT_EQ(polls[0], polls[1]) << c.name;
    EXPECT_EQ(with_pixels.seen, no_pixels.seen) << c.name;
    EXPECT_GE(no_pixels.seen.size(), 5u) << c.name;
    no_pixels.pixels = true;
    for (VgaMachine* pc : {&with, &without}) pc->m.run_until(pc->m.now() + 40'000'000'000);
    EXPECT_EQ(with_pixels.seen, no_pixels.seen) << c.name;
    EXPECT_TRUE(with_pixels.last.rgb == no_pixels.last.rgb) << c.name;
  }
}

// A frame reaches the sink at the first moment the clock passes the start of
// the line after its last visible one, however the time passes meanwhile.
TEST(Beam, AFrameIsDeliveredAsTheLineAfterItsLastVisibleOneBegins) {
  struct Recorder : pc::FrameSink {
    explicit Recorder(pc::Machine& m) : m(m) {}
    void on_frame(const pc::FrameImage& f) override { delivered.push_back({f.display_time, m.now()}); }
    pc::Machine& m;
    std::vector<std::pair<pc::Picos, pc::Picos>> delivered;  // (display time, clock at delivery)
  };
  VgaMachine pc;
  pc.set_mode(0x13);
  Recorder recorder(pc.m);
  pc.vga.set_frame_sink(&recorder);
  const pc::vga::HorizontalTiming ht = pc.vga.horizontal_timing();
  const int visible = pc.vga.vertical_timing().visible_lines();
  // Port reads at 1 us each, then long steps of 3.3 ms through the clock.
  while (recorder.delivered.size() < 3) pc.m.in8(0x80);
  while (recorder.delivered.size() < 6) pc.m.run_until(pc.m.now() + 3'300'000'000);
  for (std::size_t i = 0; i < recorder.delivered.size(); ++i) {
    auto [shown, at] = recorder.delivered[i];
    pc::Picos due = shown + pc::vga::lines_duration(ht, static_cast<std::uint64_t>(visible));
    EXPECT_GE(at + 1, due) << "frame " << i;
    EXPECT_LT(at, due + (i < 3 ? pc::kPortAccessCost : 1)) << "frame " << i;
  }
}

// Timing written part-way through a frame, with nothing asking the card
// about the beam before: the lines begun before the write keep the old line
// length, the lines after it take the new one.
TEST(Beam, AClockChangedMidFrameTakesEffectFromTheNextLine) {
  VgaMachine pc;
  pc.set_mode(0x13);
  const pc::vga::HorizontalTiming slow = pc.vga.horizontal_timing();
  pc.wait_retrace_start();
  pc.m.wait_port(0x3DA, 0x01, 0x00);  // line 0
  const pc::Picos frame_start = pc.m.now() - pc::kPortAccessCost;
  pc.m.run_until(frame_start + 6'500'000'000);
  const pc::Picos written = pc.m.now();
  pc.m.out8(0x3C2, 0x67);  // the 28 MHz clock
  const pc::vga::HorizontalTiming fast = pc.vga.horizontal_timing();
  std::uint64_t begun = 0;  // lines begun at or before the write
  while (frame_start + pc::vga::lines_duration(slow, begun) <= written) ++begun;
  ASSERT_GT(begun, 100u);
  pc.next_frame();  // the frame with the change
  pc.next_frame();  // the first frame wholly at the new clock
  pc::Picos want = frame_start + pc::vga::lines_duration(slow, begun) + pc::vga::lines_duration(fast, 449 - begun);
  EXPECT_NEAR(static_cast<double>(pc.sink.last.display_time), static_cast<double>(want), 2.0);
  EXPECT_EQ(pc.sink.last.frame_period, pc::vga::lines_duration(fast, 449));
}

}  // namespace
}  // namespace vga_test
