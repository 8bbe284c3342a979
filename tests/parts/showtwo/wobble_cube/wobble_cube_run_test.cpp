/*
 * Runs the whole part once on an emulated PC and lets each test look at one side of that recorded
 * run. The suite's set-up drives the part in its fixed order, from mode set through wipe, flash
 * and background to 1050 frames, and notes times, port writes and page contents between the steps.
 * Frame tests read the stored records, while others look at the state the PC and the part are left
 * in. All of them share the one static run, so no test may advance or change it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "parts/showtwo/wobble_cube/wobble_cube.h"
#include "tests/frame/dac_uploads.h"
#include "tests/frame/port_recorder.h"
#include "tests/parts/support/part_pc.h"

namespace {

using wobble_cube::WobbleCube;

constexpr int kFrames = 1050;
// 260 rows of 80 bytes make 20800, or 5140h, so page 1 begins right after the last row of page 0.
constexpr std::uint16_t kPageBytes = 0x5140;

struct Uploads {
  std::vector<std::pair<int, int>> blocks;  // (first colour, bytes)
  std::vector<std::uint8_t> last;
};

// What is kept of one frame, since the pages are drawn over later. A first_draw_time of 0 means no
// drawing write was found yet, and the extents start inverted so that the first cube pixel
// replaces them.
struct FrameRecord {
  std::uint16_t display_start = 0;
  pc::Picos first_draw_time = 0;
  Uploads uploads;
  std::int16_t master_volume = 0;
  bool outside_box_is_stripes = true;
  int cube_pixels = 0;
  int top = 1000, bottom = -1, left = 1000, right = -1;  // of the cube in its page
};

// The stripe colour of pixel x: colour 2 at 16m to 16m + 7, colour 1 after.
std::uint8_t stripe(int x) { return (x >> 3) % 2 == 0 ? 2 : 1; }

// The whole part run once on a fresh PC, piece by piece and frame by frame.
class WobbleCubeRun : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order and before the base, so the part goes first, then the
  // recorder and the player, and the PC they refer to goes last.
  struct Run : part_test::PartPc {
    std::unique_ptr<player::Player> music;
    std::unique_ptr<frame_test::PortRecorder> recorder;
    std::unique_ptr<WobbleCube> part;
    std::vector<pc::Regs> video_calls;
    Uploads setup_uploads, flash_uploads;
    pc::Picos wipe_start = 0, wipe_end = 0, flash_end = 0;
    bool page0_striped_after_wipe = false;
    bool both_pages_striped_after_background = false;
    std::vector<FrameRecord> frames;
  };
  static Run* run;

  // Replays the recorded writes from index `from` to the newest. A caller notes the size of the
  // list before a step and so gets the uploads of that step alone.
  static Uploads uploads_since(const Run& r, std::size_t from) {
    Uploads u;
    const auto& w = r.recorder->writes;
    for (std::size_t i = from; i < w.size(); ++i) frame_test::note_dac_write(w[i].port, w[i].value, u.blocks, &u.last);
    return u;
  }
  // Four neighbouring pixels share one address, one in each plane. Pixel 5 of row 1 is in plane 1
  // at offset 80 + 1 = 81 from the page.
  static std::uint8_t pixel(const pc::Vga& vga, std::uint32_t page, int row, int x) {
    return vga.plane_byte(x & 3, static_cast<std::uint16_t>(page + 80u * static_cast<std::uint32_t>(row) +
                                                             static_cast<std::uint32_t>(x >> 2)));
  }
  static bool striped(const pc::Vga& vga, std::uint32_t page, int rows) {
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < 320; ++x)
        if (pixel(vga, page, y, x) != stripe(x)) return false;
    return true;
  }

  static void SetUpTestSuite() {
    run = new Run;
    Run& r = *run;
    // The hook has to be in place before set_up, or the mode set would go unnoticed.
    r.pc->machine.on_software_interrupt([&r](std::uint8_t n, const pc::Regs& regs) {
      if (n == 0x10) r.video_calls.push_back(regs);
    });
    r.music = std::make_unique<player::Player>(r.pc->machine);
    // Recording starts before the part exists, so index 0 covers the palette upload made in
    // set_up.
    r.recorder = std::make_unique<frame_test::PortRecorder>(r.pc->machine, r.pc->vga, 0x3C0, 0x20);
    r.part = std::make_unique<WobbleCube>(r.pc->machine, *r.music);
    pc::Machine& m = r.pc->machine;
    r.part->set_up();
    r.setup_uploads = uploads_since(r, 0);
    r.wipe_start = m.now();
    r.part->wipe_in();
    r.wipe_end = m.now();
    // At this point only the 240 displayed rows of page 0 are compared. After fill_background both
    // pages must be striped over their full 260 rows.
    r.page0_striped_after_wipe = striped(r.pc->vga, 0, 240);
    std::size_t from = r.recorder->writes.size();
    r.part->flash();
    r.flash_end = m.now();
    r.flash_uploads = uploads_since(r, from);
    r.part->fill_background();
    r.both_pages_striped_after_background = striped(r.pc->vga, 0, 260) && striped(r.pc->vga, kPageBytes, 260);
    for (int f = 1; f <= kFrames; ++f) {
      from = r.recorder->writes.size();
      r.part->run_frame();
      // Recorded straight after the frame, while its page and the current start address still
      // belong to it.
      r.frames.push_back(record(r, from));
    }
  }
  static void TearDownTestSuite() { delete run; }

  static FrameRecord record(const Run& r, std::size_t from) {
    FrameRecord f;
    const pc::Vga& vga = r.pc->vga;
    f.display_start = vga.crtc().start_address();
    const auto& w = r.recorder->writes;
    bool flipped = false;
    // Finds when drawing began: the first write to another port after the CRTC ports were touched
    // for the page flip. Writes before the flip are passed over, and the loop ends once a time is
    // stored.
    for (std::size_t i = from; i < w.size() && f.first_draw_time == 0; ++i) {
      if (w[i].port == 0x3D4 || w[i].port == 0x3D5) flipped = true;
      else if (flipped) f.first_draw_time = w[i].time;
    }
    f.uploads = uploads_since(r, from);
    f.master_volume = r.music->master_volume();
    // The page just drawn: the cube inside the restored box, stripes elsewhere.
    const std::uint32_t page = static_cast<std::uint32_t>(r.part->state().pages.draw_segment - 0xA000) << 4;
    for (int y = 0; y < 260; ++y)
      for (int x = 0; x < 320; ++x) {
        const std::uint8_t v = pixel(vga, page, y, x);
        // The box is 176 rows by 224 columns. Outside it a single pixel that is not a stripe
        // clears the frame's flag for good.
        const bool in_box = y >= 32 && y <= 207 && x >= 48 && x <= 271;
        if (!in_box) {
          f.outside_box_is_stripes = f.outside_box_is_stripes && v == stripe(x);
        } else if (v != stripe(x)) {
          // Inside the box a pixel counts as cube only where it differs from the stripe beneath,
          // so the count and the extents cover visible differences.
          ++f.cube_pixels;
          f.top = std::min(f.top, y);
          f.bottom = std::max(f.bottom, y);
          f.left = std::min(f.left, x);
          f.right = std::max(f.right, x);
        }
      }
    return f;
  }
  // Frames are numbered from 1 here and in the tests, but stored from 0.
  const FrameRecord& frame(int f) const { return run->frames[static_cast<std::size_t>(f - 1)]; }
};
WobbleCubeRun::Run* WobbleCubeRun::run = nullptr;

TEST_F(WobbleCubeRun, SetsMode320x240AndShowsBlackFirst) {
  // The BIOS is called once, for plain mode 13h. The further changes to 240 rows and separate
  // planes show only in the registers checked next.
  ASSERT_EQ(run->video_calls.size(), 1u);
  EXPECT_EQ(run->video_calls[0].ax(), 0x0013);
  const pc::Vga& vga = run->pc->vga;
  EXPECT_EQ(vga.sequencer().r[0x04], 0x06);
  EXPECT_EQ(vga.crtc().r[0x09], 0x01);
  EXPECT_EQ(vga.crtc().r[0x18], 0xE0);
  EXPECT_EQ(vga.vertical_timing().lines_per_frame, 578);
  // The period is in picoseconds, so 1e12 divided by it gives frames per second. The 578 lines a
  // frame make this slower than the usual 60 or 70 Hz.
  EXPECT_NEAR(1e12 / static_cast<double>(vga.frame_period()), 54.44, 0.01);
  ASSERT_EQ(run->setup_uploads.blocks, (std::vector<std::pair<int, int>>{{0, 768}}));
  EXPECT_TRUE(std::equal(run->setup_uploads.last.begin(), run->setup_uploads.last.end(),
                         wobble_cube::cube_palette.begin()));
}

TEST_F(WobbleCubeRun, WipeAndFlashTakeTheirFramesAndLeaveStripesOnBothPages) {
  const pc::Picos period = run->pc->vga.frame_period();
  // 60 and 64 retrace waits, one display frame each.
  EXPECT_NEAR(static_cast<double>(run->wipe_end - run->wipe_start) / static_cast<double>(period), 60, 1);
  // Measured from the end of the wipe, so the tolerance can be a tenth of a frame where the wipe
  // is given a whole one.
  EXPECT_NEAR(static_cast<double>(run->flash_end - run->wipe_end) / static_cast<double>(period), 64, 0.1);
  EXPECT_TRUE(run->page0_striped_after_wipe);
  EXPECT_TRUE(run->both_pages_striped_after_background);
  // The flash: 64 uploads; white after the eighth.
  ASSERT_EQ(run->flash_uploads.blocks.size(), 64u);
  // 63 is the largest value of a 6-bit DAC component, so 768 of them make all 256 colours white.
  EXPECT_EQ(run->flash_uploads.last, std::vector<std::uint8_t>(768, 63));
}

TEST_F(WobbleCubeRun, FramesAlternatePagesFromPageOne) {
  for (int f = 1; f <= kFrames; ++f) ASSERT_EQ(frame(f).display_start, f % 2 ? kPageBytes : 0) << f;
  const pc::Picos period = run->pc->vga.frame_period();
  for (int f = 2; f <= kFrames; ++f) {
    // Drawing must start one display period after the last frame's, give or take five port
    // accesses. A frame that missed its retrace would show a gap of about two periods.
    const pc::Picos gap = frame(f).first_draw_time - frame(f - 1).first_draw_time;
    ASSERT_GT(gap, period - 5 * pc::kPortAccessCost) << f;
    ASSERT_LT(gap, period + 5 * pc::kPortAccessCost) << f;
  }
}

TEST_F(WobbleCubeRun, FadesInFromWhiteAndOutToBlack) {
  using Blocks = std::vector<std::pair<int, int>>;
  for (int f = 1; f <= kFrames; ++f) {
    // The fade in uploads on frames 1 to 65 and the fade out on frames 988 to 1050, which is 63
    // uploads. The frames between must leave the DAC alone.
    const bool fades = f <= 65 || f >= 988;
    const Blocks expected = fades ? Blocks{{0, 768}} : Blocks{};
    ASSERT_EQ(frame(f).uploads.blocks, expected) << f;
  }
  const auto& target = wobble_cube::cube_palette;
  // Frame 1 (showing page 1, stripes only): one step down from white.
  for (std::size_t i = 0; i < 768; ++i) ASSERT_EQ(frame(1).uploads.last[i], target[i] == 63 ? 63 : 62) << i;
  const std::vector<std::uint8_t> palette(target.begin(), target.end());
  // A component that ends at 0 is 63 steps below white, so the palette is still unfinished at
  // frame 62 and complete at 63. The two uploads after that repeat it.
  EXPECT_NE(frame(62).uploads.last, palette);
  EXPECT_EQ(frame(63).uploads.last, palette);
  EXPECT_EQ(frame(65).uploads.last, palette);
  EXPECT_NE(frame(1049).uploads.last, std::vector<std::uint8_t>(768, 0));
  EXPECT_EQ(frame(1050).uploads.last, std::vector<std::uint8_t>(768, 0));
  // Reads the DAC itself, to show that the last upload reached all 256 colours.
  for (int c = 0; c < 256; ++c)
    ASSERT_EQ(run->pc->vga.dac().colour(c), (std::array<std::uint8_t, 3>{0, 0, 0})) << c;
}

TEST_F(WobbleCubeRun, LowersTheMasterVolumeOnOddCountsToItsFloor) {
  // The count n is 1051 minus the frame number, from 63 at frame 988 to 1 at frame 1050. It is odd
  // 32 times, so a volume of 32 would reach 0 without the floor of 1.
  EXPECT_EQ(frame(987).master_volume, 32);
  EXPECT_EQ(frame(988).master_volume, 31);  // n = 63
  EXPECT_EQ(frame(989).master_volume, 31);  // n = 62: a delta of 0
  EXPECT_EQ(frame(990).master_volume, 30);
  EXPECT_EQ(frame(1049).master_volume, 1);  // n = 2: 31 lowerings
  EXPECT_EQ(frame(1050).master_volume, 1);  // the 32nd stops at the floor
}

TEST_F(WobbleCubeRun, CubeStaysInsideTheRestoredBox) {
  int top = 1000, bottom = -1, left = 1000, right = -1;
  for (int f = 1; f <= kFrames; ++f) {
    const FrameRecord& r = frame(f);
    ASSERT_TRUE(r.outside_box_is_stripes) << f;
    // Guards the bounds below, which a run that drew no cube would pass without testing anything.
    ASSERT_GT(r.cube_pixels, 1000) << f;
    top = std::min(top, r.top);
    bottom = std::max(bottom, r.bottom);
    left = std::min(left, r.left);
    right = std::max(right, r.right);
  }
  EXPECT_GE(top, 32);
  EXPECT_LE(bottom, 207);
  // The columns are held tighter than the box of 48 to 271, leaving 3 columns on the left and 4 on
  // the right.
  EXPECT_GE(left, 51);
  EXPECT_LE(right, 267);
}

TEST_F(WobbleCubeRun, StateThePartLeaves) {
  const pc::Vga& vga = run->pc->vga;
  EXPECT_EQ(vga.crtc().start_address(), 0);  // frame 1050 shows page 0
  EXPECT_EQ(vga.crtc().r[0x09], 0x01);
  const auto& s = run->part->state();
  EXPECT_EQ(s.frame_counter, 0);
  // The angle starts from 1 and gains 3 a frame: 1 + 3150 = 3151, and 3151 % 720 = 271. The sway
  // phase runs from 1 to 201, so after 1050 frames it is 1049 % 201 + 1 = 45.
  EXPECT_EQ(s.cube.ax, (1 + 3 * 1050) % 720);
  EXPECT_EQ(s.cube.sway_phase, (1050 - 1) % 201 + 1);
}

}  // namespace
