/*
 * Takes the part through its steps once, in the order load, set up, fade in, letter frames, fade
 * out and release, and keeps snapshots that the fixture's tests compare afterwards. The screen is
 * checked after each letter frame against one rebuilt from the picture and the quads' spans. The
 * remaining tests run the part with a missing or short picture and with no memory to allocate.
 */
#include <gtest/gtest.h>

#include "parts/showtwo/letter_quads/letter_quads.h"
#include "parts/showtwo/letter_quads/quads_palette.h"
#include "tests/frame/port_recorder.h"
#include "tests/parts/showtwo/letter_quads/picture_folder.h"

namespace {

using letter_quads::LetterQuads;
using letter_quads_test::PictureFolderPc;

// Flattens the DAC into 768 bytes, three per colour, so it can be compared with a stored palette
// in one step.
std::vector<std::uint8_t> dac_colours(const pc::Vga& vga) {
  std::vector<std::uint8_t> v;
  for (int c = 0; c < 256; ++c)
    for (std::uint8_t x : vga.dac().colour(c)) v.push_back(x);
  return v;
}

// The screen the toggling must leave: the picture, plus 80h where an odd
// number of the quads' current clipped outlines cover a pixel.
std::vector<std::uint8_t> expected_screen(const std::vector<std::uint8_t>& picture,
                                          const letter_quads::QuadScene& scene) {
  std::vector<std::uint8_t> s = picture;
  for (const auto& q : scene.quads) {
    // A quad whose first_frame is still set adds nothing to the expected screen.
    if (q.first_frame) continue;
    for (int y = q.previous_top; y <= q.previous_bottom; ++y) {  // swapped: "previous" is this frame's
      const auto span = q.previous()[static_cast<std::size_t>(y)];
      // A negative left end marks a row on which the quad has no pixels.
      if (span.left < 0) continue;
      // Both ends are included. The exclusive-or turns A8h into 28h, and a second quad over the
      // same pixel turns it back, so only odd coverage shows.
      for (int x = span.left; x <= span.right; ++x) s[static_cast<std::size_t>(320 * y + x)] ^= 0x80;
    }
  }
  return s;
}

struct FrameCounter : pc::FrameSink {
  std::uint64_t frames = 0;
  void on_frame(const pc::FrameImage&) override { ++frames; }
};

// Registers as they stood when INT 21h was called, copied because the part goes on to change them.
struct DosCall {
  std::uint8_t ah, al;
  std::uint16_t bx, cx;
};

class LetterQuadsRun : public ::testing::Test {
 protected:
  struct Run {
    PictureFolderPc pc;
    std::unique_ptr<frame_test::PortRecorder> recorder;
    std::unique_ptr<LetterQuads> part;
    std::vector<DosCall> dos;
    std::vector<std::uint16_t> bios_modes;
    std::vector<pc::MemoryBlock> blocks_before;
    std::vector<std::uint8_t> palette_after_fade_in, screen_after_fade_in;
    std::uint16_t segment = 0;
    int frames_off = 0;   // letter frames whose screen broke the invariant
    int first_off = -1;
    std::vector<std::uint8_t> screen_after_frame_0, screen_after_last;
    FrameCounter counter;
    std::uint64_t display_frames = 0;
    int toggled_at_frame_200 = 0;
  };
  static Run* run;

  static void SetUpTestSuite() {
    run = new Run;
    pc::Machine& m = run->pc.m();
    // Installed before the part loads its picture, so the allocation and file calls are caught.
    // The lambda reaches the run through the static pointer, which therefore has to be set first.
    m.on_software_interrupt([](std::uint8_t n, const pc::Regs& r) {
      if (n == 0x21) run->dos.push_back({r.ah(), r.al(), r.bx(), r.cx()});
      if (n == 0x10 && r.ah() == 0) run->bios_modes.push_back(r.al());
    });
    run->blocks_before = run->pc.pc->dos.allocated_blocks();
    run->recorder = std::make_unique<frame_test::PortRecorder>(m, run->pc.pc->vga, 0x3C0, 0x20);
    run->part = std::make_unique<LetterQuads>(*run->pc.pc);
    LetterQuads& p = *run->part;
    run->pc.pc->vga.set_frame_sink(&run->counter);
    ASSERT_TRUE(p.load_picture());
    run->segment = p.state().picture_segment;
    p.set_up();
    // Read after the set-up, so that the difference taken after the release covers just the fades
    // and the letter frames.
    const std::uint64_t first_frame = run->counter.frames;
    p.fade_in();
    run->palette_after_fade_in = dac_colours(run->pc.pc->vga);
    run->screen_after_fade_in = run->pc.screen();
    const auto& picture = PictureFolderPc::picture();
    for (int n = 0; n < letter_quads::kLetterFrames; ++n) {
      p.run_letter_frame();
      const auto screen = run->pc.screen();
      // The expected screen is built from scratch each time, so a pixel left toggled by an earlier
      // frame's outline counts as an error at once.
      if (screen != expected_screen(picture, p.state().scene)) {
        ++run->frames_off;
        if (run->first_off < 0) run->first_off = n;
      }
      if (n == 0) run->screen_after_frame_0 = screen;
      // Counts the changed pixels mid-way, to prove that the letters were really drawn.
      if (n == 200)
        for (std::size_t i = 0; i < screen.size(); ++i) run->toggled_at_frame_200 += screen[i] != picture[i];
    }
    run->screen_after_last = run->pc.screen();
    p.fade_out();
    p.release();
    run->pc.pc->vga.set_frame_sink(nullptr);
    run->display_frames = run->counter.frames - first_frame;
  }
  static void TearDownTestSuite() { delete run; }
};
LetterQuadsRun::Run* LetterQuadsRun::run = nullptr;

TEST_F(LetterQuadsRun, DosRequestsAndTheBlockFreed) {
  // The five calls are allocate, open, read, close and free, in that order; a further DOS call
  // would change the count.
  ASSERT_EQ(run->dos.size(), 5u);
  EXPECT_EQ(run->dos[0].ah, 0x48);
  // 0FA0h paragraphs are 4000 * 16 = 64000 bytes, the same as the FA00h bytes asked of the read:
  // one screen of 320 by 200.
  EXPECT_EQ(run->dos[0].bx, 0x0FA0);
  EXPECT_EQ(run->dos[1].ah, 0x3D);
  EXPECT_EQ(run->dos[1].al, 0x00);
  EXPECT_EQ(run->dos[2].ah, 0x3F);
  EXPECT_EQ(run->dos[2].cx, 0xFA00);
  EXPECT_EQ(run->dos[3].ah, 0x3E);
  EXPECT_EQ(run->dos[4].ah, 0x49);
  EXPECT_EQ(run->bios_modes, (std::vector<std::uint16_t>{0x13}));
  const auto after = run->pc.pc->dos.allocated_blocks();
  ASSERT_EQ(after.size(), run->blocks_before.size());
  // Comparing segments as well as the count shows that the blocks left are the ones that were
  // there before.
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].segment, run->blocks_before[i].segment);
}

TEST_F(LetterQuadsRun, FadesUploadTheWholePaletteEachFrame) {
  int uploads = 0;
  // A write to 3C8h begins an upload, so counting them counts uploads: one apart from the fades
  // and one for each of the 63 steps in either fade.
  for (const auto& w : run->recorder->writes) uploads += w.port == 0x3C8;
  EXPECT_EQ(uploads, 1 + 63 + 63);
  auto target = letter_quads::stored_target_palette();
  // The expected colours need their lower half worked out from the upper one before they match
  // what the fade reaches.
  letter_quads::make_grey_half(target);
  EXPECT_EQ(run->palette_after_fade_in, std::vector<std::uint8_t>(target.begin(), target.end()));
  EXPECT_EQ(dac_colours(run->pc.pc->vga), std::vector<std::uint8_t>(768, 0));
  EXPECT_EQ(run->screen_after_fade_in, PictureFolderPc::picture());
  EXPECT_EQ(run->display_frames, 576u);  // one display frame each: 63 + 450 + 63
}

TEST_F(LetterQuadsRun, EveryFrameShowsThePictureToggledByTheQuadsCoverage) {
  EXPECT_EQ(run->frames_off, 0) << "first at frame " << run->first_off;
  // Guards against a run in which no quad is drawn, since the screen would then equal the picture
  // and still pass the check above.
  EXPECT_GT(run->toggled_at_frame_200, 2000);  // the letters are on screen mid-way
  // Frame 0 and the last frame: every quad beside the screen, nothing toggled.
  EXPECT_EQ(run->screen_after_frame_0, PictureFolderPc::picture());
  EXPECT_EQ(run->screen_after_last, PictureFolderPc::picture());
  for (const auto& q : run->part->state().scene.quads) EXPECT_EQ(q.first_frame, 0);
  EXPECT_EQ(run->part->state().scene.centre_x, -130);
  // After 450 frames A and C stand at 450 and B, at two a frame, at 900, still short of the wrap
  // at 1024.
  EXPECT_EQ(run->part->state().scene.quad_angles, (std::array<std::uint16_t, 3>{450, 900, 450}));
}

TEST_F(LetterQuadsRun, LeavesMode13hWithABlackPalette) {
  const pc::Vga& vga = run->pc.pc->vga;
  // 0Eh in the sequencer's memory mode register has chain-4 on, and the offset 28h below gives the
  // 320-byte line of mode 13h.
  EXPECT_EQ(vga.sequencer().r[0x04], 0x0E);
  EXPECT_EQ(vga.crtc().r[0x13], 0x28);
  EXPECT_EQ(vga.crtc().start_address(), 0);
  EXPECT_EQ(run->part->state().picture_segment, 0);
}

TEST(LetterQuadsWithoutItsPicture, MissingOrShortFileShowsThePlainGround) {
  for (bool short_file : {false, true}) {
    PictureFolderPc pc(std::vector<std::uint8_t>(1000, 0xA8), short_file);
    const auto blocks = pc.pc->dos.allocated_blocks().size();
    LetterQuads p(*pc.pc);
    // Loading must succeed even when the file is absent, so that the part still plays to its end.
    ASSERT_TRUE(p.load_picture());
    p.set_up();
    const auto shown = pc.screen();
    EXPECT_EQ(shown[0], short_file ? 0xA8 : 0);
    // Byte 999 is the last the short file supplies; from 1000 on the screen must be colour 0.
    EXPECT_EQ(shown[999], short_file ? 0xA8 : 0);
    EXPECT_EQ(shown[1000], 0);
    EXPECT_EQ(shown[63999], 0);
    p.fade_in();
    for (int n = 0; n < letter_quads::kLetterFrames; ++n) p.run_letter_frame();
    p.fade_out();
    p.release();
    EXPECT_EQ(pc.pc->dos.allocated_blocks().size(), blocks);
    EXPECT_EQ(dac_colours(pc.pc->vga), std::vector<std::uint8_t>(768, 0));
  }
}

TEST(LetterQuadsWithoutMemory, StillLeavesMode13hBlack) {
  PictureFolderPc pc;
  // A clear carry flag is DOS's sign of success: the memory really was taken, so the part's own
  // request has to fail.
  ASSERT_FALSE(pc.take_free_memory().carry());
  run_letter_quads(*pc.pc);
  EXPECT_EQ(pc.pc->vga.sequencer().r[0x04], 0x0E);
  EXPECT_EQ(dac_colours(pc.pc->vga), std::vector<std::uint8_t>(768, 0));
}

}  // namespace
