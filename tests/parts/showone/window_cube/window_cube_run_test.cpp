/*
 * Runs the part from start to end on an emulated PC while a recorder notes its VGA port writes,
 * then checks those writes and the state left behind. The writes are cut into one record per flip,
 * and the fixture's tests read the records of a single shared run. The failure cases build a new
 * PC for each run, because the picture file and the free memory have to be arranged before the
 * part starts.
 */
#include <gtest/gtest.h>

#include <memory>

#include "assets/pictures/window_cube/fendo1_picture.h"
#include "assets/pictures/window_cube/sheet_palette.h"
#include "parts/showone/window_cube/window_cube.h"
#include "tests/frame/port_recorder.h"
#include "tests/parts/support/part_pc.h"

namespace {

using window_cube::WindowCube;

// What the part did in one frame, read back from its port writes.
struct FrameWrites {
  std::uint16_t display_start = 0;
  pc::Picos first_draw_time = 0;            // the frame's first write after its retrace wait
  std::vector<int> offsets;                 // CRTC 13h values written
  std::vector<std::pair<int, int>> uploads;  // (first colour, bytes)
  std::vector<std::uint8_t> colour0, rest;   // the last upload from colour 0 and from colour 1
};

enum class PictureFile { whole, missing, short_file };

// The part on a fresh PC whose program block is shrunk as the demo frame
// leaves it, with "fendo1.dat" in the current directory.
struct PartRun : part_test::PartPc {
  // Held by pointer because the recorder and the part can be built only after the constructor body
  // has prepared the PC. As members of the derived class they are destroyed before the base.
  std::unique_ptr<frame_test::PortRecorder> recorder;
  std::unique_ptr<WindowCube> part;
  std::vector<std::string> trace;
  std::vector<pc::MemoryBlock> blocks_before;
  std::vector<FrameWrites> setup_and_frames;  // [0]: before frame 1; [f]: frame f
  demo_frame::WindowCubeResult result;

  explicit PartRun(PictureFile file, std::uint16_t program_paragraphs = 0x6400) {
    if (file != PictureFile::missing) {
      auto bytes = window_cube_art::make_fendo1_picture();
      // Cuts the picture to 25600 bytes, the count the failure test expects in the notice.
      if (file == PictureFile::short_file) bytes.resize(256 * 100);
      put_file("fendo1.dat", bytes);
    }
    pc->machine.set_trace_sink([this](const std::string& line) { trace.push_back(line); });
    shrink_program_block(program_paragraphs);
    // Taken after the program block has shrunk and before the part exists, so a later difference
    // can come only from the part.
    blocks_before = pc->dos.allocated_blocks();
    // Has to be in place before the part runs, and its range must take in 3C4h, 3C8h, 3C9h and
    // 3D4h, the ports that split_into_frames looks at.
    recorder = std::make_unique<frame_test::PortRecorder>(pc->machine, pc->vga, 0x3C0, 0x20);
    part = std::make_unique<WindowCube>(*pc);
    result = part->run();
    split_into_frames();
  }

  // Goes through the writes in order, adding to the last record until the display start changes,
  // which closes that record and opens the next. N flips therefore give N + 1 records, the last
  // holding what follows the final flip.
  void split_into_frames() {
    const auto& w = recorder->writes;
    setup_and_frames.emplace_back();
    for (std::size_t i = 0; i < w.size(); ++i) {
      // Fetched again on each pass, because emplace_back may move the records and leave an older
      // pointer dangling.
      FrameWrites* f = &setup_and_frames.back();
      if (w[i].port == 0x3D4 && w[i].value == 0x0C) {
        // Relies on four writes in a row: index 0Ch, high byte, index 0Dh, low byte. For page
        // 3C00h the bytes are 3Ch and 00h. The last three writes are then visited under the new
        // record, where they match none of the conditions.
        f->display_start = static_cast<std::uint16_t>(w[i + 1].value << 8 | w[i + 3].value);
        setup_and_frames.emplace_back();
        continue;
      }
      // Zero stands for "not seen yet", so later sequencer writes leave the time alone.
      if (f->first_draw_time == 0 && w[i].port == 0x3C4) f->first_draw_time = w[i].time;
      if (w[i].port == 0x3D4 && w[i].value == 0x13) f->offsets.push_back(w[i + 1].value);
      if (w[i].port == 0x3C8) {
        // A write to 3C8h starts an upload at that colour, and the bytes that follow on 3C9h are
        // counted into it. Clearing the matching buffer keeps just the latest upload of its kind.
        f->uploads.emplace_back(w[i].value, 0);
        (w[i].value == 0 ? f->colour0 : f->rest).clear();
      } else if (w[i].port == 0x3C9 && !f->uploads.empty()) {
        ++f->uploads.back().second;
        (f->uploads.back().first == 0 ? f->colour0 : f->rest).push_back(w[i].value);
      }
    }
  }
};

// Frame f's drawing, up to its flip, is in setup_and_frames[f - 1] (after the
// previous frame's fade step); its own fade step, after its flip, in [f].
class WindowCubeRun : public ::testing::Test {
 protected:
  // One run serves the whole suite, so the tests must only read it; a change made in one would
  // show up in the others.
  static PartRun* run;
  static void SetUpTestSuite() { run = new PartRun(PictureFile::whole); }
  static void TearDownTestSuite() { delete run; }
  // Frames count from 1, so f must be at least 1 here.
  static const FrameWrites& before_flip(int f) { return run->setup_and_frames[static_cast<std::size_t>(f - 1)]; }
  static const FrameWrites& after_flip(int f) { return run->setup_and_frames[static_cast<std::size_t>(f)]; }
};
PartRun* WindowCubeRun::run = nullptr;

TEST_F(WindowCubeRun, ResultsAndFlips) {
  EXPECT_EQ(run->result.cube_angles, (std::array<std::uint16_t, 3>{320, 272, 592}));
  // Frame 2640 is even and shows page 0, which leaves 3C00h as the page to draw next.
  EXPECT_EQ(run->result.draw_page, 0x3C00);
  ASSERT_EQ(run->setup_and_frames.size(), 2641u);  // one per flip, plus the set-up
  for (int f = 1; f <= 2640; ++f)
    ASSERT_EQ(before_flip(f).display_start, f % 2 ? 0x3C00 : 0) << f;  // the page just drawn
  EXPECT_EQ(run->pc->vga.crtc().start_address(), 0);
}

TEST_F(WindowCubeRun, UnfoldingOffset) {
  // The mode writes 20h, the set-up 0 right after it, then frame 1 its 0.
  EXPECT_EQ(before_flip(1).offsets, (std::vector<int>{0x20, 0x00, 0x00}));
  EXPECT_EQ(before_flip(2).offsets, std::vector<int>{0});
  EXPECT_EQ(before_flip(3).offsets, std::vector<int>{1});
  // The offset grows by one every second frame: frames 3 and 4 write 1, frames 5 and 6 write 2,
  // and frame 65 writes 32, which is 20h, the full width.
  for (int f = 3; f <= 65; ++f) ASSERT_EQ(before_flip(f).offsets, std::vector<int>{(f - 1) / 2}) << f;
  EXPECT_EQ(before_flip(65).offsets, std::vector<int>{0x20});
  for (int f = 66; f <= 2640; ++f) ASSERT_TRUE(before_flip(f).offsets.empty()) << f;
  EXPECT_EQ(run->pc->vga.crtc().r[0x13], 0x20);
}

TEST_F(WindowCubeRun, PaletteAtOnceThenTheWhiteFade) {
  const auto& palette = window_cube_art::sheet_palette();
  const FrameWrites& setup = before_flip(1);
  // Asserted before the comparison below, which takes its length from the palette and would read
  // past a shorter colour0.
  ASSERT_EQ(setup.uploads, (std::vector<std::pair<int, int>>{{0, 768}}));
  EXPECT_TRUE(std::equal(palette.begin(), palette.end(), setup.colour0.begin()));
  // No upload until frame 537 of phase 5 (frame 2577 of the part), then one
  // fade step after each of the last 64 flips.
  for (int f = 1; f <= 2640; ++f) {
    const auto& fade = after_flip(f).uploads;
    if (f < 2577) {
      ASSERT_TRUE(fade.empty()) << f;
    } else {
      // A fade step is two uploads, 3 bytes for colour 0 and 765 for colours 1 to 255, which lets
      // colour 0 rise to white while the others sink to black.
      ASSERT_EQ(fade, (std::vector<std::pair<int, int>>{{0, 3}, {1, 765}})) << f;
    }
  }
  EXPECT_EQ(after_flip(2577).colour0, (std::vector<std::uint8_t>{1, 1, 1}));
  // Frame 2639 is step 2639 - 2577 + 1 = 63, and the 64th step, after frame 2640, must leave white
  // at 63 rather than go beyond the DAC's six bits.
  EXPECT_EQ(after_flip(2639).colour0, (std::vector<std::uint8_t>{63, 63, 63}));  // 63 steps
  for (int c = 0; c < 256; ++c)
    ASSERT_EQ(run->pc->vga.dac().colour(c),
              (std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(c ? 0 : 63), static_cast<std::uint8_t>(c ? 0 : 63),
                                           static_cast<std::uint8_t>(c ? 0 : 63)}))
        << c;
}

TEST_F(WindowCubeRun, FaceAnimationsRunOnlyWhileTheirFacesShow) {
  const auto& steps = run->part->state().steps;
  EXPECT_EQ(steps.lens, 956 + 1008);
  EXPECT_EQ(steps.rotating_window, 1008);
  EXPECT_EQ(steps.zoom, 1240);
  EXPECT_EQ(steps.scroller, 1156);
  // The angle wraps at 256: 1008 is three full turns of 256 and 240 more.
  EXPECT_EQ(run->part->state().rotating_window.angle, 1008 % 256);
  EXPECT_EQ(run->part->state().scroller.text_position, 39);
}

TEST_F(WindowCubeRun, EveryFrameFitsInOneDisplayFrame) {
  const pc::Picos period = run->pc->vga.frame_period();
  // The period is in picoseconds, so 1e12 divided by it gives frames per second.
  EXPECT_NEAR(1e12 / static_cast<double>(period), 59.7, 0.05);
  EXPECT_EQ(run->pc->vga.vertical_timing().lines_per_frame, 527);
  for (int f = 3; f <= 2640; ++f) {  // frame 1's record starts with the set-up
    // Each frame starts drawing right after its retrace wait, so the gap between two starts is one
    // display period. A frame that overran would miss a retrace and make the gap about two
    // periods; the margin of five port accesses allows for the polling of the wait.
    const pc::Picos gap = before_flip(f).first_draw_time - before_flip(f - 1).first_draw_time;
    ASSERT_GT(gap, period - 5 * pc::kPortAccessCost) << f;
    ASSERT_LT(gap, period + 5 * pc::kPortAccessCost) << f;
  }
}

TEST_F(WindowCubeRun, PagesHoldOnlyTheBoxAndTheWindowLines) {
  const pc::Vga& vga = run->pc->vga;
  for (std::uint16_t page : {std::uint16_t{0}, std::uint16_t{0x3C00}}) {
    int in_box = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 256; ++x) {
        // Pixels are spread over four planes: x & 3 picks the plane and x / 4 the byte in a
        // 64-byte line. A page of 240 lines takes 15360 bytes, or 3C00h, so the second page starts
        // right where the first ends.
        const std::uint8_t v = vga.plane_byte(x & 3, static_cast<std::uint16_t>(page + 64 * y + x / 4));
        // The box is 160 by 144 pixels; outside it a pixel is either 0 or one of the three line
        // colours, above row 200.
        if (x >= 52 && x <= 211 && y >= 49 && y <= 192) {
          in_box += v != 0;
        } else if (v != 0) {
          ASSERT_LT(y, 200) << x << "," << y;
          ASSERT_TRUE(v == 10 || v == 20 || v == 40) << x << "," << y << " " << int(v);
        }
      }
    // Without this, a page left blank would pass the checks above.
    EXPECT_GT(in_box, 1000) << page;
  }
}

TEST_F(WindowCubeRun, MemoryFreedAndNoNotices) {
  EXPECT_TRUE(run->pc->machine.interrupt_flag());
  EXPECT_EQ(run->pc->dos.allocated_blocks().size(), run->blocks_before.size());
  EXPECT_TRUE(run->trace.empty());
  for (std::uint16_t h = 0; h < pc::FileTable::kHandleCount; ++h) EXPECT_FALSE(run->pc->dos.files().is_open(h)) << h;
}

TEST(WindowCubeFailures, MissingShortOrUnallocatablePictureStillRunsToTheEnd) {
  struct Case {
    PictureFile file;
    // Size the program block keeps, in 16-byte paragraphs. 6400h is 400 KB. 9700h is 604 KB and
    // leaves at most 900h paragraphs below A000h, 36864 bytes, too few for the picture's 49152.
    std::uint16_t paragraphs;
    const char* notice;
  } cases[] = {
      {PictureFile::missing, 0x6400, "cannot be opened"},
      {PictureFile::short_file, 0x6400, "holds 25600 of 49152"},
      {PictureFile::whole, 0x9700, "no memory"},  // the program keeps nearly all memory
  };
  for (const Case& c : cases) {
    PartRun r(c.file, c.paragraphs);
    // These are the angles of the full run, so the part goes through the same motion without a
    // complete picture.
    EXPECT_EQ(r.result.cube_angles, (std::array<std::uint16_t, 3>{320, 272, 592})) << c.notice;
    // Exactly one notice is expected, and the assertion also guards the access to trace[0] below.
    ASSERT_EQ(r.trace.size(), 1u) << c.notice;
    EXPECT_NE(r.trace[0].find(c.notice), std::string::npos) << r.trace[0];
    EXPECT_EQ(r.pc->dos.allocated_blocks().size(), r.blocks_before.size()) << c.notice;
  }
}

}  // namespace
