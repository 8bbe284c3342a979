/*
 * Plays the whole maze part on an emulated PC and checks what it leaves in the VGA, the log of DOS
 * calls and the music volume. The fixture runs every frame once, before its first test, and keeps
 * a snapshot of each; its tests read those snapshots and the machine's state after finish, so none
 * of them may change the shared run. The MazeWalkStart tests build a PC each for the start
 * conditions: old pixels on the pages, no texture file, no free memory.
 */
#include <gtest/gtest.h>

#include <memory>

#include "frame/vga/copies.h"
#include "frame/vga/modes.h"
#include "maze_textures/maze_textures.h"
#include "parts/showone/maze_walk/maze_walk.h"
#include "parts/showone/maze_walk/tables/maze_palette.h"
#include "tests/frame/dac_uploads.h"
#include "tests/frame/port_recorder.h"
#include "tests/parts/support/part_pc.h"

namespace {

using maze_walk::MazeWalk;

// One INT 21h call. For function 48h bx is the number of paragraphs asked for; for 3Fh cx is the
// number of bytes to read.
struct DosCall {
  std::uint8_t ah;
  std::uint16_t bx, cx;
};

// A PC in mode_256x240 as the three lights leaves it, with the texture file
// in its current directory unless a test says otherwise.
struct MazePc : part_test::PartPc {
  explicit MazePc(bool with_textures = true) {
    if (with_textures) put_file("3DENG.DAT", maze_textures::make_wall_textures());
    shrink_program_block(0x6400);
    frame::vga::set_tweaked_mode(pc->machine, *frame::vga::copies::window_cube.set_tweaked_mode);
    // Hooked after the steps above, so the log starts with later calls. The handler keeps this
    // pointer, so a MazePc must stay where it was built.
    pc->machine.on_software_interrupt([this](std::uint8_t n, const pc::Regs& r) {
      if (n == 0x21) dos.push_back({r.ah(), r.bx(), r.cx()});
    });
    music = std::make_unique<player::Player>(pc->machine);
  }
  // Columns of the page at `page` holding any non-black pixel.
  int drawn_columns(std::uint16_t page) const {
    // Pixel column c lies in plane c & 3, at byte c / 4 of a 64-byte row: column 130 is plane 2,
    // byte 32. A column counts from its first nonzero pixel, whatever the palette shows for it.
    int columns = 0;
    for (int c = 0; c < 256; ++c) {
      bool any = false;
      for (int row = 0; row < 240 && !any; ++row)
        any = pc->vga.plane_byte(c & 3, static_cast<std::uint16_t>(page + row * 64 + c / 4)) != 0;
      columns += any;
    }
    return columns;
  }
  std::unique_ptr<player::Player> music;
  std::vector<DosCall> dos;
};

// The whole part, frame by frame, with what each frame left behind.
class MazeWalkRun : public ::testing::Test {
 protected:
  struct Frame {
    std::uint16_t display_start;
    int drawn_columns;
    std::int16_t volume;
    maze_walk::Camera camera;
    bool palette_black;
    pc::Picos first_draw;
  };
  // The recorder is declared after the PC it watches, so it is destroyed first.
  struct Run {
    MazePc pc;
    std::unique_ptr<frame_test::PortRecorder> recorder;
    std::vector<Frame> frames;  // frames[n - 1] for frame n
    std::vector<std::pair<int, int>> setup_uploads;
    std::vector<pc::MemoryBlock> blocks_before, blocks_after;
  };
  static Run* run;

  static void SetUpTestSuite() {
    run = new Run;
    MazePc& p = run->pc;
    run->blocks_before = p.pc->dos.allocated_blocks();
    // Has to exist before set_up, whose palette upload is checked from these writes.
    run->recorder = std::make_unique<frame_test::PortRecorder>(p.pc->machine, p.pc->vga, 0x3C0, 0x20);
    MazeWalk part(*p.pc, *p.music);
    ASSERT_TRUE(part.set_up());
    // Done before the first frame, so that uploads made by the fade stay out of the list.
    for (const auto& w : run->recorder->writes) frame_test::note_dac_write(w.port, w.value, run->setup_uploads);
    for (int n = 1; n <= maze_walk::kFrames; ++n) {
      // This count is also the index of the frame's first write, so every frame must write at
      // least once.
      const std::size_t writes_before = run->recorder->writes.size();
      part.run_frame(n);
      const pc::Vga& vga = p.pc->vga;
      bool black = true;
      for (int c = 0; c < 256 && black; ++c) black = vga.dac().colour(c) == std::array<std::uint8_t, 3>{0, 0, 0};
      // The frame's first write after its retrace wait is the clear's map mask.
      run->frames.push_back({vga.crtc().start_address(), p.drawn_columns(vga.crtc().start_address()),
                             p.music->master_volume(), part.state().camera, black,
                             run->recorder->writes[writes_before].time});
    }
    part.finish();
    run->blocks_after = p.pc->dos.allocated_blocks();
  }
  static void TearDownTestSuite() { delete run; }
  static const Frame& frame(int n) { return run->frames[static_cast<std::size_t>(n - 1)]; }
};
MazeWalkRun::Run* MazeWalkRun::run = nullptr;

TEST_F(MazeWalkRun, TheViewWidensOneColumnAFrameFromTheLeft) {
  struct Case {
    int frame, columns;
  };
  for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{6, 6}, Case{255, 255}, Case{256, 256}, Case{900, 256}})
    EXPECT_EQ(frame(c.frame).drawn_columns, c.columns) << c.frame;
  // Frame 1 draws the leftmost column only: plane 0, byte 0 of its rows.
  // Frames 1 to 6 show the same record; only the width grows.
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(frame(n).camera.heading, 0) << n;
}

TEST_F(MazeWalkRun, PagesAlternateFromThePageAt3C00) {
  // A page is 240 rows of 64 bytes, 3C00h in all, so the second page starts where the first ends.
  for (int n = 1; n <= maze_walk::kFrames; ++n)
    ASSERT_EQ(frame(n).display_start, n % 2 ? 0x3C00 : 0) << n;
}

// Step n - 1240 of the fade leaves volume 32 - step, but no less than 1: frame 1270 is step 30 and
// gives 2, frame 1304 is step 64 and stays at 1.
TEST_F(MazeWalkRun, TheLast64FramesFadeAndLowerTheVolume) {
  EXPECT_EQ(frame(1240).volume, 32);
  EXPECT_FALSE(frame(1240).palette_black);
  EXPECT_EQ(frame(1241).volume, 31);
  EXPECT_EQ(frame(1270).volume, 2);
  EXPECT_EQ(frame(1271).volume, 1);
  EXPECT_EQ(frame(1304).volume, 1);
  // The brightest component is 45: black from the 45th step, frame 1285, on.
  EXPECT_FALSE(frame(1284).palette_black);
  EXPECT_TRUE(frame(1285).palette_black);
  EXPECT_TRUE(frame(1304).palette_black);
  // The picture is still drawn while black: the display is not blanked.
  EXPECT_EQ(frame(1304).drawn_columns, 256);
}

TEST_F(MazeWalkRun, StartsAtFullBrightnessAndEndsOnTheLastRecord) {
  // One upload from component 0: 256 colours of 3 components.
  EXPECT_EQ(run->setup_uploads, (std::vector<std::pair<int, int>>{{0, 768}}));
  EXPECT_EQ(frame(1).camera.x, 320);
  // Frame n shows path record n - 1, so frame 1304 ends on record 1303.
  EXPECT_EQ(frame(1304).camera.x, 906);
  EXPECT_EQ(frame(1304).camera.y, 2464);
  EXPECT_EQ(frame(1304).camera.heading, 1335);
  const pc::Vga& vga = run->pc.pc->vga;
  EXPECT_EQ(vga.crtc().start_address(), 0);
  EXPECT_EQ(vga.attribute().r[0x11], 0);       // border black
  EXPECT_EQ(vga.sequencer().r[0x04], 0x06);    // still unchained mode_256x240
  // The offset register counts in words: 20h is 64 bytes a row.
  EXPECT_EQ(vga.crtc().r[0x13], 0x20);
}

TEST_F(MazeWalkRun, ReadsTheTexturesIntoItsOwnBlockAndFreesIt) {
  const auto& dos = run->pc.dos;
  // Allocate, open, read, close, free. The block of 501h paragraphs is 5010h bytes, 16 more than
  // the 5000h read.
  ASSERT_EQ(dos.size(), 5u);
  EXPECT_EQ(dos[0].ah, 0x48);
  EXPECT_EQ(dos[0].bx, 0x0501);
  EXPECT_EQ(dos[1].ah, 0x3D);
  EXPECT_EQ(dos[2].ah, 0x3F);
  EXPECT_EQ(dos[2].cx, 0x5000);
  EXPECT_EQ(dos[3].ah, 0x3E);
  EXPECT_EQ(dos[4].ah, 0x49);
  EXPECT_EQ(run->blocks_after, run->blocks_before);
}

TEST_F(MazeWalkRun, EveryFrameFitsInOneDisplayRefresh) {
  const pc::Picos period = run->pc.pc->vga.frame_period();
  EXPECT_NEAR(1e12 / static_cast<double>(period), 59.7, 0.1);
  // Starts at 2 because each gap needs the frame before. A frame that missed its refresh would
  // show a gap of about two periods.
  for (int n = 2; n <= maze_walk::kFrames; ++n) {
    const pc::Picos gap = frame(n).first_draw - frame(n - 1).first_draw;
    ASSERT_GT(gap, period - 5 * pc::kPortAccessCost) << n;
    ASSERT_LT(gap, period + 5 * pc::kPortAccessCost) << n;
  }
}

TEST(MazeWalkStart, ClearsPageZeroAndOnlyRows0To207OfTheOtherPage) {
  MazePc p;
  // Fills both pages, 2 * 3C00h bytes in each plane, so that bytes the part leaves alone still
  // read 55h.
  for (std::uint16_t off = 0; off < 0x7800; ++off)
    for (int plane = 0; plane < 4; ++plane) p.pc->vga.set_plane_byte(plane, off, 0x55);
  player::Player music(p.pc->machine);
  MazeWalk part(*p.pc, music);
  ASSERT_TRUE(part.set_up());
  for (int plane = 0; plane < 4; ++plane) {
    EXPECT_EQ(p.pc->vga.plane_byte(plane, 0x0000), 0);
    // The last byte of row 207 on the second page: 3C00h + 208 * 64 = 7000h is the first one kept.
    EXPECT_EQ(p.pc->vga.plane_byte(plane, 0x6FFF), 0);
    EXPECT_EQ(p.pc->vga.plane_byte(plane, 0x7000), 0x55);  // rows 208 to 239 of page 3C00h
    EXPECT_EQ(p.pc->vga.plane_byte(plane, 0x77FF), 0x55);
  }
  part.finish();
}

TEST(MazeWalkStart, WithoutTheTextureFileTheWallsArePlain) {
  MazePc p(false);
  MazeWalk part(*p.pc, *p.music);
  ASSERT_TRUE(part.set_up());
  part.run_frame(1);
  part.run_frame(2);
  part.finish();
  // Opened, not read, not closed: the open's error code is no handle.
  std::vector<std::uint8_t> calls;
  for (const DosCall& d : p.dos) calls.push_back(d.ah);
  EXPECT_EQ(calls, (std::vector<std::uint8_t>{0x48, 0x3D, 0x49}));
  // Frame 2 is on page 0 and two columns wide. Only nonzero pixels count, so plain walls must not
  // be drawn in colour 0.
  EXPECT_EQ(p.drawn_columns(0), 2);
}

TEST(MazeWalkStart, WithoutMemoryForTheTexturesThePartDrawsNothing) {
  MazePc p;
  ASSERT_FALSE(p.take_free_memory().carry());
  // Drops whatever taking the memory logged, so the one call counted below is the part's own
  // failed allocation.
  p.dos.clear();
  frame_test::PortRecorder recorder(p.pc->machine, p.pc->vga, 0x3C0, 0x20);
  run_maze_walk(*p.pc, *p.music);
  ASSERT_EQ(p.dos.size(), 1u);
  EXPECT_EQ(p.dos[0].ah, 0x48);
  EXPECT_TRUE(recorder.writes.empty());
  EXPECT_EQ(p.music->master_volume(), 32);
}

}  // namespace
