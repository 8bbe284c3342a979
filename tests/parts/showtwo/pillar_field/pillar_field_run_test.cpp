#include <gtest/gtest.h>

#include "assets/pillar_title/pillar_title.h"
#include "parts/showtwo/pillar_field/pillar_field.h"
#include "parts/showtwo/pillar_field/pillar_palette.h"
#include "tests/frame/port_recorder.h"
#include "tests/parts/showtwo/pillar_field/mode_13h_pc.h"

namespace {

using pillar_field::PillarField;
using Row = std::array<std::uint8_t, 320>;

std::vector<std::uint8_t> dac_colours(const pc::Vga& vga) {
  std::vector<std::uint8_t> v;
  for (int c = 0; c < 256; ++c)
    for (std::uint8_t x : vga.dac().colour(c)) v.push_back(x);
  return v;
}

const std::vector<std::uint8_t> kPalette(pillar_field::pillar_palette().begin(), pillar_field::pillar_palette().end());
const std::vector<std::uint8_t> kBlack(768, 0);

// The whole part once, step by step, with what each step left recorded.
class PillarFieldRun : public ::testing::Test {
 protected:
  struct LoopFrame {
    std::int16_t sway_offset, row_centre;
    std::int32_t sway_value;
    std::vector<std::uint8_t> dac;
  };
  struct Run {
    pillar_field_test::Mode13hPc pc;
    std::unique_ptr<frame_test::PortRecorder> recorder;
    std::unique_ptr<PillarField> part;
    std::vector<Row> after_start;   // rows 0 to 199
    std::vector<std::uint8_t> palette_after_fade;
    std::vector<Row> after_slide;
    std::uint16_t sway_angle_after_slide = 0, cycle_after_slide = 0;
    std::vector<std::uint8_t> beyond_screen;  // bytes FA00h to FFFFh after the slide
    std::vector<LoopFrame> loop;  // loop[f - 1] after loop frame f
    int offset_writes = 0;                 // CRTC Offset := 0
    std::vector<pc::Picos> frame_starts;   // each loop frame's first port write
  };
  static Run* run;

  static std::vector<Row> screen(pillar_field_test::Mode13hPc& pc) {
    std::vector<Row> rows;
    for (int y = 0; y < 200; ++y) rows.push_back(pc.row(y));
    return rows;
  }

  static void SetUpTestSuite() {
    run = new Run;
    pc::Machine& m = run->pc.m();
    // What the previous part left, made visible: a pattern below the title.
    for (std::uint16_t o = 41 * 320; o < 0xFA00; ++o) m.write8(0xA000, o, static_cast<std::uint8_t>(o % 7 + 1));
    run->recorder = std::make_unique<frame_test::PortRecorder>(m, run->pc.pc->vga, 0x3C0, 0x20);
    run->part = std::make_unique<PillarField>(m);
    PillarField& p = *run->part;
    p.start();
    run->after_start = screen(run->pc);
    p.fade_in();
    run->palette_after_fade = dac_colours(run->pc.pc->vga);
    p.slide_title_down();
    run->after_slide = screen(run->pc);
    run->sway_angle_after_slide = p.state().pillars.sway_angle;
    run->cycle_after_slide = p.state().pillars.pillar_cycle;
    for (std::uint32_t o = 0xFA00; o <= 0xFFFF; ++o)
      run->beyond_screen.push_back(m.read8(0xA000, static_cast<std::uint16_t>(o)));
    const std::size_t loop_start = run->recorder->writes.size();
    for (std::uint16_t counter = pillar_field::kLoopFrames; counter > 0; --counter) {
      p.run_loop_frame(counter);
      const auto& s = p.state().pillars;
      run->loop.push_back({s.sway_offset, s.row_centre, s.sway_value,
                           counter < 140 ? dac_colours(run->pc.pc->vga) : std::vector<std::uint8_t>{}});
    }
    const auto& w = run->recorder->writes;
    for (std::size_t i = loop_start; i + 1 < w.size(); ++i)
      if (w[i].port == 0x3D4 && w[i].value == 0x13 && w[i + 1].port == 0x3D5 && w[i + 1].value == 0) {
        // A frame with a fade step begins with its upload: index and 768 bytes.
        const bool faded = pillar_field::kLoopFrames - run->offset_writes < pillar_field::kFadeOutBelow;
        run->frame_starts.push_back(faded ? w[i - 769].time : w[i].time);
        ++run->offset_writes;
      }
  }
  static void TearDownTestSuite() { delete run; }
};
PillarFieldRun::Run* PillarFieldRun::run = nullptr;

TEST_F(PillarFieldRun, TheTitleGoesToRowsOneToFortyAndNothingElseIsTouched) {
  const auto title = assets::pillar_title::make_title_picture();
  for (int y = 1; y <= 40; ++y)
    ASSERT_TRUE(std::equal(run->after_start[y].begin(), run->after_start[y].end(), title.begin() + 320 * (y - 1)))
        << y;
  EXPECT_EQ(run->after_start[0], Row{});
  EXPECT_EQ(run->after_start[41][0], 41 * 320 % 7 + 1);
  EXPECT_EQ(run->after_start[199][319], (0xFA00 - 1) % 7 + 1);
}

TEST_F(PillarFieldRun, FadeInReachesThePillarPalette) {
  EXPECT_EQ(run->palette_after_fade, kPalette);
}

TEST_F(PillarFieldRun, AfterTheSlideEveryRowIsThePillarRow) {
  const Row& pillars = run->after_slide[0];
  EXPECT_NE(pillars, Row{});
  for (int y = 1; y < 200; ++y) ASSERT_EQ(run->after_slide[y], pillars) << y;
  // The title was clipped at row 199: nothing written past the screen.
  EXPECT_EQ(run->beyond_screen, std::vector<std::uint8_t>(0x600, 0));
  // The one pillar frame of the slide stepped the sway and the advance once.
  EXPECT_EQ(run->sway_angle_after_slide, 4);
  EXPECT_EQ(run->cycle_after_slide, 2);
}

TEST_F(PillarFieldRun, SwayFromLoopFrame701SwingFrom1401) {
  ASSERT_EQ(run->loop.size(), 2800u);
  for (int f = 1; f <= 700; ++f) {
    ASSERT_EQ(run->loop[f - 1].sway_offset, 0) << f;
    ASSERT_EQ(run->loop[f - 1].row_centre, 160) << f;
  }
  EXPECT_EQ(run->loop[700].sway_value, 1608);  // frame 701: the sine of angle 4
  EXPECT_EQ(run->loop[700].sway_offset, 3);
  EXPECT_EQ(run->loop[1399].row_centre, 160);  // frame 1400
  EXPECT_EQ(run->loop[1400].sway_value, -65357);  // frame 1401: angle 756
  EXPECT_EQ(run->loop[1400].row_centre, 416);
}

TEST_F(PillarFieldRun, FadeOutFromLoopFrame2674BlackFrom2736) {
  EXPECT_EQ(run->loop[2672].dac, kPalette);  // frame 2673: no step yet
  EXPECT_NE(run->loop[2673].dac, kPalette);  // 2674: the first
  EXPECT_NE(run->loop[2734].dac, kBlack);    // 2735: 62 steps
  EXPECT_EQ(run->loop[2735].dac, kBlack);    // 2736: 63 steps
  EXPECT_EQ(run->loop[2799].dac, kBlack);
}

TEST_F(PillarFieldRun, EveryLoopFrameRewritesTheOffsetOnceADisplayFrame) {
  ASSERT_EQ(run->offset_writes, 2800);
  const pc::Picos period = run->pc.pc->vga.frame_period();
  for (std::size_t i = 1; i < run->frame_starts.size(); ++i) {
    const pc::Picos gap = run->frame_starts[i] - run->frame_starts[i - 1];
    ASSERT_GT(gap, period - 5 * pc::kPortAccessCost) << i + 1;
    ASSERT_LT(gap, period + 5 * pc::kPortAccessCost) << i + 1;
  }
}

TEST_F(PillarFieldRun, StateThePartLeaves) {
  const pc::Vga& vga = run->pc.pc->vga;
  EXPECT_EQ(vga.crtc().r[0x13], 0);     // every scan line shows row 0
  EXPECT_EQ(vga.crtc().r[0x09], 0x41);  // mode 13h's double scan kept
  EXPECT_EQ(vga.sequencer().r[0x04], 0x0E);  // chain-4 as the BIOS set it
  EXPECT_EQ(dac_colours(vga), kBlack);
}

}  // namespace
