/*
 * Plays the part once on an emulated PC and judges it from what was recorded on the way. The suite
 * set-up puts a recorder in front of the VGA's ports, calls set_up, then calls run_frame until it
 * returns false, and boils each frame's slice of the port log down to a FrameRecord. The tests
 * read this shared Run without changing it, so their order does not matter. What they read from
 * the PC or the part's state itself, and not from a record or snapshot, is the state after the
 * last frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "parts/showtwo/spiral_typewriter/spiral_typewriter.h"
#include "tests/frame/dac_uploads.h"
#include "tests/parts/support/part_pc.h"

namespace {

using spiral_typewriter::SpiralTypewriter;

// Counts the run_frame calls up to and including the one that returns false.
constexpr int kFrames = 2181;
// 8000 bytes are 200 rows of 40 bytes, one page in one plane; eight pages fill 64000 bytes of each
// plane.
constexpr std::uint16_t kPageBytes = 0x1F40;

// Sits in front of the VGA's ports and notes every access with the
// interrupt flag at that moment.
class AccessRecorder : public pc::IoDevice {
 public:
  struct Access {
    pc::Picos time;
    std::uint16_t port;
    std::uint8_t value;
    bool read;
    bool interrupts_enabled;
  };
  // The claim covers ports 3C0h to 3DFh. The bus gets a plain pointer to this object, so it has to
  // live as long as those ports are in use.
  AccessRecorder(pc::Machine& m, pc::IoDevice& vga) : m_(m), vga_(vga) { m.bus().claim_range(0x3C0, 0x20, this); }
  std::uint8_t in8(std::uint16_t port) override {
    // The VGA answers first because the log needs the value; a write is logged before it is passed
    // on.
    const std::uint8_t v = vga_.in8(port);
    log.push_back({m_.now(), port, v, true, m_.interrupt_flag()});
    return v;
  }
  void out8(std::uint16_t port, std::uint8_t value) override {
    log.push_back({m_.now(), port, value, false, m_.interrupt_flag()});
    vga_.out8(port, value);
  }
  // Passed straight on, so a wait for a port value gets the VGA's own answer; this call adds
  // nothing to the log.
  pc::Picos when_port_matches(std::uint16_t port, std::uint8_t mask, std::uint8_t value, pc::Picos from) override {
    return vga_.when_port_matches(port, mask, value, from);
  }
  std::vector<Access> log;

 private:
  pc::Machine& m_;
  pc::IoDevice& vga_;
};

struct FrameRecord {
  std::uint16_t display_start = 0;
  // Stays 0 when the frame writes nothing after its flip, as in the last frame.
  pc::Picos first_draw_time = 0;             // first port write after the retrace wait
  std::vector<std::pair<int, int>> uploads;  // (first colour, bytes)
  std::vector<std::uint8_t> last_upload;
  std::uint16_t text_position = 0;           // after the frame
  bool end_flag = false;
};

// The whole part run once on a fresh PC, frame by frame, shared by the tests.
class SpiralTypewriterRun : public ::testing::Test {
 protected:
  // The PC is the base, so it is built before the recorder and the part and destroyed after them;
  // both work on its machine.
  struct Run : part_test::PartPc {
    std::unique_ptr<AccessRecorder> recorder;
    std::unique_ptr<SpiralTypewriter> part;
    std::vector<std::uint8_t> software_interrupts;  // AH of each int 21h, AX of int 10h
    std::vector<pc::Regs> video_calls;
    // Length of the log when set_up returned: entries below this index belong to the set-up, later
    // ones to the frames.
    std::size_t setup_accesses = 0;
    std::vector<FrameRecord> frames;  // frames[f - 1] for frame f
    std::vector<std::uint8_t> panel_planes_after_1151;
    std::size_t dos_allocations = 0;
  };
  static Run* run;

  // Copies plane 0 over all eight pages, then plane 1: 2 x 64000 bytes. The last offset, 63999,
  // still fits in 16 bits.
  static std::vector<std::uint8_t> panel_planes(const pc::Vga& vga) {
    std::vector<std::uint8_t> out;
    for (int p = 0; p < 2; ++p)
      for (std::uint32_t o = 0; o < 8u * kPageBytes; ++o) out.push_back(vga.plane_byte(p, static_cast<std::uint16_t>(o)));
    return out;
  }

  // The interrupt hook and the recorder have to be in place before set_up, or its mode call and
  // border writes would be missed. The hook refers to the Run on the heap, which stays until the
  // suite is torn down.
  static void SetUpTestSuite() {
    run = new Run;
    Run& r = *run;
    r.pc->machine.on_software_interrupt([&r](std::uint8_t n, const pc::Regs& regs) {
      if (n == 0x10) r.video_calls.push_back(regs);
      if (n == 0x21 && regs.ah() == 0x48) ++r.dos_allocations;
    });
    r.recorder = std::make_unique<AccessRecorder>(r.pc->machine, r.pc->vga);
    r.part = std::make_unique<SpiralTypewriter>(r.pc->machine);
    r.part->set_up();
    r.setup_accesses = r.recorder->log.size();
    while (true) {
      const std::size_t from = r.recorder->log.size();
      const bool more = r.part->run_frame();
      r.frames.push_back(record(r, from));
      if (r.frames.size() == 1151) r.panel_planes_after_1151 = panel_planes(r.pc->vga);
      // The cap stops a part that does not end, so the frame count test fails instead of the run
      // hanging.
      if (!more || r.frames.size() > kFrames + 10) break;
    }
  }
  static void TearDownTestSuite() { delete run; }

  // Reads the log from index `from` on, plus the VGA and the part as they stand right after the
  // frame, so it must be called before the next run_frame.
  static FrameRecord record(const Run& r, std::size_t from) {
    FrameRecord f;
    const auto& log = r.recorder->log;
    f.display_start = r.pc->vga.crtc().start_address();
    bool flipped = false;
    for (std::size_t i = from; i < log.size(); ++i) {
      const auto& a = log[i];
      if (a.read) continue;
      // A CRTC write marks the page flip. The first write to another port after it dates the start
      // of drawing; the reads that poll for the retrace were skipped above.
      if (a.port == 0x3D4 || a.port == 0x3D5) {
        flipped = true;
        continue;
      }
      if (flipped && f.first_draw_time == 0) f.first_draw_time = a.time;
      frame_test::note_dac_write(a.port, a.value, f.uploads, &f.last_upload);
    }
    f.text_position = r.part->state().typewriter.position;
    f.end_flag = r.part->state().typewriter.end;
    return f;
  }
  const FrameRecord& frame(int f) const { return run->frames[static_cast<std::size_t>(f - 1)]; }
};
SpiralTypewriterRun::Run* SpiralTypewriterRun::run = nullptr;

TEST_F(SpiralTypewriterRun, SetUpSetsMode0DhAndTheBorderWithInterruptsOff) {
  ASSERT_EQ(run->video_calls.size(), 1u);
  EXPECT_EQ(run->video_calls[0].ax(), 0x000D);
  // The set-up's own accesses after the mode set: status read, 31h, 09h to
  // the attribute port, all with interrupts disabled; no palette upload.
  std::vector<std::tuple<std::uint16_t, std::uint8_t, bool>> border;
  for (std::size_t i = 0; i < run->setup_accesses; ++i) {
    const auto& a = run->recorder->log[i];
    // Takes all traffic on the attribute port, but status reads only if they came with interrupts
    // off, which leaves out ordinary retrace polling.
    if (a.port == 0x3C0 || (a.read && a.port == 0x3DA && !a.interrupts_enabled))
      border.emplace_back(a.port, a.read ? 0 : a.value, a.interrupts_enabled);
    EXPECT_NE(a.port, 0x3C8);
  }
  ASSERT_GE(border.size(), 3u);
  const std::vector<std::tuple<std::uint16_t, std::uint8_t, bool>> last(border.end() - 3, border.end());
  // The status read makes the attribute port expect an index next. 31h is index 11h plus the bit
  // that keeps the display on, and 09h is the value for it. An interrupt handler using the port in
  // between could upset this order.
  EXPECT_EQ(last, (std::vector<std::tuple<std::uint16_t, std::uint8_t, bool>>{
                      {0x3DA, 0, false}, {0x3C0, 0x31, false}, {0x3C0, 0x09, false}}));
  EXPECT_TRUE(run->pc->machine.interrupt_flag());
  EXPECT_EQ(run->pc->vga.attribute().r[0x11], 0x09);
  // The hook counts over the whole run, so this covers the frames as well as the set-up.
  EXPECT_EQ(run->dos_allocations, 0u);
}

TEST_F(SpiralTypewriterRun, RunsItsFramesShowingTheRingOfPagesInTurn) {
  ASSERT_EQ(run->frames.size(), static_cast<std::size_t>(kFrames));
  // Frame n shows page (n + 1) mod 8, drawn seven frames before.
  for (int f = 1; f <= kFrames; ++f)
    ASSERT_EQ(frame(f).display_start, (f + 1) % 8 * kPageBytes) << f;
  EXPECT_EQ(frame(6).display_start, 0xDAC0);  // page 7 ...
  EXPECT_EQ(frame(7).display_start, 0x0000);  // ... then page 0
  // 2181 mod 8 is 5, one behind page 6, which the last frame shows.
  EXPECT_EQ(run->part->state().draw_page(), kFrames % 8);
}

TEST_F(SpiralTypewriterRun, FadesFromWhiteInto24ColoursAndOutToBlack) {
  for (int f = 1; f <= kFrames; ++f) {
    using Uploads = std::vector<std::pair<int, int>>;
    // Both fades last 63 frames (2118 to 2180 is 63 too), enough to take a 6-bit component from
    // one end of its range to the other in single steps.
    const bool fades = f <= 63 || (f >= 2118 && f <= 2180);
    const Uploads expected = fades ? Uploads{{0, 72}} : Uploads{};
    ASSERT_EQ(frame(f).uploads, expected) << f;
  }
  // Frame 1 (showing the empty page 2): every component one step from 63.
  const auto& target = spiral_typewriter::spiral_palette;
  for (std::size_t i = 0; i < 72; ++i) ASSERT_EQ(frame(1).last_upload[i], target[i] == 63 ? 63 : 62) << i;
  EXPECT_EQ(run->frames[0].last_upload[0], 62);  // colour 0 near-white: (62, 62, 62)
  EXPECT_EQ(run->frames[0].last_upload[27], 62);  // the border, colour 9, near-white too
  // One frame before each fade's end the colours must still be short of their goal, which pins the
  // last step to frames 63 and 2180.
  EXPECT_NE(frame(62).last_upload, std::vector<std::uint8_t>(target.begin(), target.end()));
  EXPECT_EQ(frame(63).last_upload, std::vector<std::uint8_t>(target.begin(), target.end()));
  EXPECT_NE(frame(2179).last_upload, std::vector<std::uint8_t>(72, 0));
  EXPECT_EQ(frame(2180).last_upload, std::vector<std::uint8_t>(72, 0));
  // Left: colours 0 to 23 black, the rest as mode 0Dh's BIOS set them.
  const pc::vga::Dac& dac = run->pc->vga.dac();
  for (int c = 0; c < 24; ++c) ASSERT_EQ(dac.colour(c), (std::array<std::uint8_t, 3>{0, 0, 0})) << c;
  EXPECT_EQ(dac.colour(31), (std::array<std::uint8_t, 3>{63, 63, 63}));  // CGA white
  EXPECT_EQ(dac.colour(38), (std::array<std::uint8_t, 3>{42, 21, 0}));   // CGA brown
}

TEST_F(SpiralTypewriterRun, TypesFromFrame500UntilTheFlagIn1931) {
  EXPECT_EQ(frame(499).text_position, 0);
  EXPECT_EQ(frame(500).text_position, 1);
  EXPECT_EQ(frame(537).text_position, 38);
  EXPECT_EQ(frame(538).text_position, 39);  // line 0's end
  EXPECT_EQ(frame(557).text_position, 39);  // twenty frames' pause
  EXPECT_EQ(frame(558).text_position, 40);
  EXPECT_EQ(frame(1929).text_position, 974);
  EXPECT_EQ(frame(1930).text_position, 975);  // the last line end
  EXPECT_FALSE(frame(1930).end_flag);
  EXPECT_TRUE(frame(1931).end_flag);
}

// The erase list of a page names the spans of its latest emblem, with offsets counted from the
// page's start. Plane 2 must be zero outside them; a leftover of an earlier emblem would show up
// there.
TEST_F(SpiralTypewriterRun, EachPageHoldsOnlyTheEmblemLastDrawnIntoIt) {
  const pc::Vga& vga = run->pc->vga;
  for (int page = 0; page < 8; ++page) {
    const auto& list = run->part->state().erase_lists[static_cast<std::size_t>(page)];
    std::vector<bool> covered(kPageBytes, false);
    int lit_records = 0;
    list.for_each([&](flat_triangle::SpanRecord r) {
      // The end is inclusive: offset 100 with count 3 covers bytes 100 to 103. The loop below also
      // stops at the page's end, which keeps the index into `covered` in range.
      const int last = r.offset + (r.count == 1 ? 1 : r.count);
      bool lit = false;
      for (int b = r.offset; b <= last && b < kPageBytes; ++b) {
        covered[static_cast<std::size_t>(b)] = true;
        lit = lit || vga.plane_byte(2, static_cast<std::uint16_t>(page * kPageBytes + b)) != 0;
      }
      lit_records += lit;
    });
    // Without this an empty page would pass the check that follows.
    EXPECT_GT(lit_records, 100) << page;
    for (int b = 0; b < kPageBytes; ++b) {
      if (covered[static_cast<std::size_t>(b)]) continue;
      ASSERT_EQ(vga.plane_byte(2, static_cast<std::uint16_t>(page * kPageBytes + b)), 0) << page << " " << b;
    }
  }
}

TEST_F(SpiralTypewriterRun, PanelTrailStaysAfterThePathRunsOut) {
  EXPECT_EQ(run->part->state().panel.record, 1151);
  // The panel's planes match the snapshot taken 1030 frames earlier, so the trail is neither
  // erased nor extended once the path is used up.
  EXPECT_EQ(panel_planes(run->pc->vga), run->panel_planes_after_1151);
  // Every page keeps a trail in both panel planes.
  for (int page = 0; page < 8; ++page)
    for (int p = 0; p < 2; ++p) {
      int lit = 0;
      for (int b = 0; b < kPageBytes; ++b) lit += run->pc->vga.plane_byte(p, static_cast<std::uint16_t>(page * kPageBytes + b)) != 0;
      EXPECT_GT(lit, 1000) << page << " plane " << p;
    }
}

TEST_F(SpiralTypewriterRun, EveryFrameFitsInOneDisplayFrame) {
  const pc::Picos period = run->pc->vga.frame_period();
  EXPECT_NEAR(1e12 / static_cast<double>(period), 70.09, 0.01);
  // The last frame flips, waits and returns without drawing.
  EXPECT_EQ(frame(kFrames).first_draw_time, 0);
  // Starts at 2 because each gap needs a predecessor, and stops before the last frame, which has
  // no draw time.
  for (int f = 2; f < kFrames; ++f) {
    const pc::Picos gap = frame(f).first_draw_time - frame(f - 1).first_draw_time;
    // The slack of five port accesses allows for the polling of the retrace; a missed refresh
    // would add a whole period.
    ASSERT_GT(gap, period - 5 * pc::kPortAccessCost) << f;
    ASSERT_LT(gap, period + 5 * pc::kPortAccessCost) << f;
  }
}

TEST_F(SpiralTypewriterRun, StateThePartLeaves) {
  const pc::Vga& vga = run->pc->vga;
  EXPECT_EQ(vga.crtc().start_address(), 6 * kPageBytes);  // page (2181 + 1) mod 8
  EXPECT_EQ(vga.crtc().r[0x13], 0x14);                    // mode 0Dh: 40 bytes a row
  EXPECT_EQ(vga.sequencer().r[0x01], 0x09);
  EXPECT_EQ(vga.attribute().r[0x11], 0x09);
  const auto& s = run->part->state();
  // The counters rest at exactly 0, so none has run on below it.
  EXPECT_EQ(s.end_countdown, 0);
  EXPECT_EQ(s.fade_in_counter, 0);
  EXPECT_EQ(s.emblem.fly_in, 0);
  EXPECT_TRUE(s.typewriter.end);
}

}  // namespace
