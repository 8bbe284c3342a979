/*
 * Drives the texture distortion part through its phases on an emulated PC and checks what it
 * leaves in memory, on the screen, in the DAC and in the DOS call log. The suite set-up makes one
 * full run: load, lines, fade, caption, dissolve, free. It takes snapshots between the phases,
 * because later phases overwrite what earlier ones drew, and the DistortionRun tests only read
 * them. The DistortionLoad tests each use a PC of their own for a missing file, too little memory
 * and a short file.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "parts/showtwo/texture_distortion/part_data.h"
#include "parts/showtwo/texture_distortion/texture_distortion.h"
#include "tests/frame/port_recorder.h"
#include "tests/parts/showtwo/texture_distortion/distortion_pc.h"

namespace {

using distortion_test::DistortionPc;
using texture_distortion::TextureDistortion;

// The texture is 256 bytes wide and split into 8 x 8 blocks of 32 x 32. Block 37 is column 5, row
// 4, so it starts at 4 x 2000h + 5 x 32 = 80A0h. The cast is there to call ram on a const PC; the
// memory is only read.
bool block_is_zero(const pc::Pc& pc, std::uint16_t segment, int block) {
  const std::uint8_t* t = const_cast<pc::Pc&>(pc).machine.ram(segment, 0);
  const std::size_t first = static_cast<std::size_t>(32 * (block % 8) + 0x2000 * (block / 8));
  for (std::size_t row = 0; row < 32; ++row)
    for (std::size_t c = 0; c < 32; ++c)
      if (t[first + 256 * row + c] != 0) return false;
  return true;
}

// The whole part, step by step, with snapshots along the way.
class DistortionRun : public ::testing::Test {
 protected:
  // The order of members matters: `texture` must exist before `p`, which is built from its
  // address, and the recorder goes away before the PC it listens to.
  struct Run {
    std::vector<std::uint8_t> texture = distortion_test::numbered_texture();
    DistortionPc p{&texture};
    std::unique_ptr<frame_test::PortRecorder> recorder;
    std::vector<pc::Picos> frame_ends;
    std::vector<std::uint8_t> column31_after_lines, column288_after_lines;
    int window_pixels_after_lines = 0;
    frame::vga::DacPalette working_after_60{}, working_after_64{};
    std::array<std::uint8_t, 3> dac254_after_fade{}, dac255_after_fade{};
    int fade_upload_bytes = 0;
    std::vector<std::int16_t> caption_x;  // after each caption frame
    bool caption_on_screen = false;
    // 0 means not yet cleared, which works because dissolve frames are numbered from 1.
    std::vector<int> first_zero_frame = std::vector<int>(64, 0);  // dissolve frame (1..256) a block became zero
    std::vector<std::int16_t> dissolve_caption_x;
    std::uint8_t line_pixel_57 = 0, line_pixel_56 = 0;
    std::uint8_t last_caption_column0 = 0, last_caption_column1 = 0;
    std::vector<pc::MemoryBlock> blocks_before, blocks_after;
  };
  static Run* run;

  static void SetUpTestSuite() {
    run = new Run;
    Run& r = *run;
    pc::Pc& pc = *r.p.pc;
    r.blocks_before = pc.dos.allocated_blocks();
    // The part is local to this function, so whatever the tests need of its state has to be copied
    // into the Run before it returns.
    TextureDistortion part(pc);
    ASSERT_TRUE(part.load_texture());
    part.prepare_screen();
    const auto end_frame = [&] { r.frame_ends.push_back(pc.machine.now()); };
    for (int f = 0; f < texture_distortion::kLineFrames; ++f) part.run_line_frame(), end_frame();
    for (int y = 0; y < 200; ++y) {
      r.column31_after_lines.push_back(r.p.pixel(31, y));
      r.column288_after_lines.push_back(r.p.pixel(288, y));
      for (int x = 32; x < 288; ++x) r.window_pixels_after_lines += r.p.pixel(x, y) != 0;
    }
    // Put in place only now, so that palette writes made while preparing the screen do not count
    // towards the fade's bytes.
    r.recorder = std::make_unique<frame_test::PortRecorder>(pc.machine, pc.vga, 0x3C0, 0x20);
    for (int f = 1; f <= texture_distortion::kFadeFrames; ++f) {
      part.run_fade_frame(), end_frame();
      if (f == 60) r.working_after_60 = part.state().working_palette;
    }
    r.working_after_64 = part.state().working_palette;
    // Summed before the caption frames start, so the total covers the fade alone.
    for (const auto& w : r.recorder->writes) r.fade_upload_bytes += w.port == 0x3C9;
    r.dac254_after_fade = pc.vga.dac().colour(254);
    r.dac255_after_fade = pc.vga.dac().colour(255);
    for (int f = 0; f < texture_distortion::kCaptionFrames; ++f) {
      part.run_caption_frame(), end_frame();
      r.caption_x.push_back(part.state().caption_x);
    }
    // The caption rests with its left edge at x 19 and its top at row 33. The blank pixels are
    // compared too, so the strip's whole rectangle must match.
    r.caption_on_screen = true;
    for (int row = 0; row < 166; ++row)
      for (int c = 0; c < 12; ++c)
        r.caption_on_screen = r.caption_on_screen &&
                              r.p.pixel(19 + c, 33 + row) == texture_distortion::caption_strip[static_cast<std::size_t>(row * 12 + c)];
    part.start_dissolve();
    // The part counts n down from 256 to 1 while `frame` counts up, so frame = 257 - n: n = 200 is
    // frame 57 and n = 32 is frame 225.
    for (int n = 256, frame = 1; n >= 1; --n, ++frame) {
      if (n == 1)  // marks where the caption at x -11 may and may not write
        for (int x : {0, 1}) pc.vga.set_plane_byte(x & 3, static_cast<std::uint16_t>((100 * 320 + x) & ~3), 0x77);
      part.run_dissolve_frame(n), end_frame();
      if (n == 1) {
        r.last_caption_column0 = r.p.pixel(0, 100);
        r.last_caption_column1 = r.p.pixel(1, 100);
        // Takes the marker at x 1 away again, as the caption does not overwrite it and the test
        // for an all-black screen would find it.
        pc.vga.set_plane_byte(1, static_cast<std::uint16_t>(100 * 320), 0);
      }
      // Neighbouring bytes of the numbered texture differ, so no block is all zero before the
      // dissolve clears it.
      for (int b = 0; b < 64; ++b)
        if (!r.first_zero_frame[static_cast<std::size_t>(b)] && block_is_zero(pc, part.state().texture_segment, b))
          r.first_zero_frame[static_cast<std::size_t>(b)] = frame;
      r.dissolve_caption_x.push_back(part.state().caption_x);
      if (frame == 56) r.line_pixel_56 = r.p.pixel(31, 0);
      if (frame == 57) r.line_pixel_57 = r.p.pixel(31, 0);
    }
    part.free_texture();
    r.blocks_after = pc.dos.allocated_blocks();
  }
  static void TearDownTestSuite() { delete run; }
};
DistortionRun::Run* DistortionRun::run = nullptr;

TEST_F(DistortionRun, LoadsTheFileInTwoReadsAndFreesItsBlock) {
  const auto& dos = run->p.dos;
  // The calls are allocate, open, read, read, close and free. 1000h paragraphs are 65536 bytes,
  // one more than the 16-bit count in CX can ask for, hence a read of FFFFh bytes and one of a
  // single byte at offset FFFFh.
  ASSERT_EQ(run->p.ahs(), (std::vector<std::uint8_t>{0x48, 0x3D, 0x3F, 0x3F, 0x3E, 0x49}));
  EXPECT_EQ(dos[0].bx, 0x1000);
  EXPECT_EQ(dos[2].cx, 0xFFFF);
  EXPECT_EQ(dos[2].dx, 0x0000);
  EXPECT_EQ(dos[3].cx, 1);
  EXPECT_EQ(dos[3].dx, 0xFFFF);
  EXPECT_EQ(run->blocks_after, run->blocks_before);
  EXPECT_EQ(run->p.output.str(), "");
}

TEST_F(DistortionRun, TheLinesGrowOnePixelAFrameOutsideTheWindow) {
  // Columns 31 and 288 are the ones just outside the picture window, which spans 32 to 287 and
  // must still be empty here.
  EXPECT_EQ(run->column31_after_lines, std::vector<std::uint8_t>(200, 255));
  EXPECT_EQ(run->column288_after_lines, std::vector<std::uint8_t>(200, 255));
  EXPECT_EQ(run->window_pixels_after_lines, 0);
}

TEST_F(DistortionRun, TheFadeReachesTheTargetAfter60StepsAndNeverTouchesColours254And255) {
  // Target components go no higher than 60, so 60 frames are enough for single steps up from
  // black; the last four frames change nothing.
  EXPECT_TRUE(std::equal(run->working_after_60.begin(), run->working_after_60.end(),
                         texture_distortion::target_palette.begin()));
  EXPECT_EQ(run->working_after_64, run->working_after_60);
  // 762 bytes are 254 colours of three components, so each upload ends at colour 253.
  EXPECT_EQ(run->fade_upload_bytes, 64 * 762);
  EXPECT_EQ(run->dac254_after_fade, (std::array<std::uint8_t, 3>{0, 0, 30}));
  EXPECT_EQ(run->dac255_after_fade, (std::array<std::uint8_t, 3>{30, 0, 30}));
}

TEST_F(DistortionRun, TheCaptionSlidesInOver31FramesAndOutOverTheLast31) {
  // The position goes up by one a frame: frame 1 gives -11 and frame 31 gives 19, where it stays.
  EXPECT_EQ(run->caption_x[0], -11);
  EXPECT_EQ(run->caption_x[29], 18);
  EXPECT_EQ(run->caption_x[30], 19);
  EXPECT_EQ(run->caption_x.back(), 19);
  EXPECT_TRUE(run->caption_on_screen);
  EXPECT_EQ(run->dissolve_caption_x[224], 19);  // frame 225, n = 32
  EXPECT_EQ(run->dissolve_caption_x[225], 18);  // frame 226, n = 31: the first step out
  // The state is already one step past the position last drawn, -11.
  EXPECT_EQ(run->dissolve_caption_x.back(), -12);
  // Drawn last at x -11: only the strip's blank column 11, at screen x 0.
  EXPECT_EQ(run->last_caption_column0, 0);
  EXPECT_EQ(run->last_caption_column1, 0x77);
}

TEST_F(DistortionRun, TheDissolveClearsOneBlockEveryFourFramesInItsOrder) {
  // Block i of the order is gone after frame 4i + 1: the first in frame 1, the last in frame 253.
  for (std::size_t i = 0; i < 64; ++i)
    EXPECT_EQ(run->first_zero_frame[texture_distortion::block_order[i]], static_cast<int>(4 * i + 1)) << i;
  // The lines are erased from the 57th dissolve frame (n = 200) on.
  EXPECT_EQ(run->line_pixel_56, 255);
  EXPECT_EQ(run->line_pixel_57, 0);
}

TEST_F(DistortionRun, EndsWithEveryPixelBlackAndThePaletteSet) {
  const DistortionPc& p = run->p;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(p.pixel(x, y), 0) << x << "," << y;
  const pc::Vga& vga = *&p.pc->vga;
  for (int c = 0; c <= 130; ++c)
    EXPECT_EQ(vga.dac().colour(c), (std::array<std::uint8_t, 3>{texture_distortion::target_palette[3 * c],
                                                               texture_distortion::target_palette[3 * c + 1],
                                                               texture_distortion::target_palette[3 * c + 2]}));
  // The target palette is black from 131 up, but 254 and 255 keep their own colours, as the fade
  // leaves them out.
  for (int c = 131; c <= 253; ++c) EXPECT_EQ(vga.dac().colour(c), (std::array<std::uint8_t, 3>{0, 0, 0})) << c;
  EXPECT_EQ(vga.dac().colour(254), (std::array<std::uint8_t, 3>{0, 0, 30}));
  EXPECT_EQ(vga.dac().colour(255), (std::array<std::uint8_t, 3>{30, 0, 30}));
}

TEST_F(DistortionRun, OneFramePerDisplayRefresh) {
  ASSERT_EQ(run->frame_ends.size(), 1570u);
  // Each frame starts at a retrace and ends when its drawing is done, so
  // frame ends lie one refresh apart give or take a drawing's length, and
  // over the whole part no refresh is skipped.
  const pc::Picos period = run->p.pc->vga.frame_period();
  const pc::Picos longest_draw = period / 2;
  for (std::size_t i = 1; i < run->frame_ends.size(); ++i) {
    const pc::Picos gap = run->frame_ends[i] - run->frame_ends[i - 1];
    ASSERT_GT(gap, period - longest_draw) << i;
    ASSERT_LT(gap, period + longest_draw) << i;
  }
  const pc::Picos total = run->frame_ends.back() - run->frame_ends.front();
  // The limits on single gaps allow half a refresh either way. Over all 1569 gaps the slack is
  // still half a refresh, so a single skipped one breaks this limit.
  EXPECT_LT(total, 1569 * period + longest_draw);
}

TEST(DistortionLoad, WithoutThePictureThePartPrintsItsMessageAndDrawsNothing) {
  DistortionPc p(nullptr);
  // Attached after the PC has set its mode and black palette, so a write seen here comes from the
  // part.
  frame_test::PortRecorder recorder(p.pc->machine, p.pc->vga, 0x3C0, 0x20);
  const auto blocks = p.pc->dos.allocated_blocks();
  run_texture_distortion(*p.pc);
  EXPECT_EQ(p.output.str(), "Fuck the system..");
  // The failed open is followed by neither read nor close; the message is printed (09h) and the
  // block already allocated is freed (49h).
  EXPECT_EQ(p.ahs(), (std::vector<std::uint8_t>{0x48, 0x3D, 0x09, 0x49}));
  EXPECT_TRUE(recorder.writes.empty());
  EXPECT_EQ(p.pc->dos.allocated_blocks(), blocks);
}

TEST(DistortionLoad, WithoutMemoryThePartPrintsItsMessageAndFreesNothing) {
  const std::vector<std::uint8_t> texture(65536, 5);
  DistortionPc p(&texture);
  // Leaves 0FFFh paragraphs, one fewer than the part asks for. The calls logged so far are then
  // dropped, so the list below holds the part's own.
  ASSERT_FALSE(p.take_free_memory(0x0FFF).carry());  // leave less than 64 KB
  p.dos.clear();
  run_texture_distortion(*p.pc);
  EXPECT_EQ(p.output.str(), "Fuck the system..");
  // There is no 49h, since the failed allocation gave no block to free.
  EXPECT_EQ(p.ahs(), (std::vector<std::uint8_t>{0x48, 0x09}));
}

TEST(DistortionLoad, AShortFileLeavesTheRestOfTheBlockAsItWas) {
  const std::vector<std::uint8_t> texture(1000, 7);
  DistortionPc p(&texture);
  // What the block will hold before the read: the part gets the first free
  // 64 KB, which this block takes and hands back first.
  const std::uint16_t segment = pc::dos_requests::allocate(p.pc->machine, 0x1000).ax();
  // The fill pattern tells bytes the read did not reach from those it wrote.
  std::memset(p.pc->machine.ram(segment, 0), 0xAB, 65536);
  pc::dos_requests::free(p.pc->machine, segment);

  TextureDistortion part(*p.pc);
  ASSERT_TRUE(part.load_texture());
  // The checks below mean something only if the part was given the very block filled above.
  ASSERT_EQ(part.state().texture_segment, segment);
  EXPECT_EQ(*p.pc->machine.ram(segment, 999), 7);
  // The file fills offsets 0 to 999. Getting fewer bytes than asked for is no error: the load
  // succeeds and prints nothing.
  EXPECT_EQ(*p.pc->machine.ram(segment, 1000), 0xAB);
  EXPECT_EQ(*p.pc->machine.ram(segment, 0xFFFF), 0xAB);
  EXPECT_EQ(p.output.str(), "");
  part.free_texture();
}

}  // namespace
