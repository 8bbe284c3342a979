#include <gtest/gtest.h>

#include <memory>

#include "parts/showone/star_twister/star_twister.h"
#include "parts/showone/star_twister/tables/palette.h"
#include "tests/frame/dac_uploads.h"
#include "tests/frame/port_recorder.h"
#include "tests/parts/support/part_pc.h"

namespace {

using star_twister::StarTwister;

// What the part did in one frame, read back from its port writes.
struct FrameWrites {
  std::uint16_t display_start = 0;
  pc::Picos flip_time = 0;
  pc::Picos first_draw_time = 0;  // the frame's first write after its retrace wait
  std::vector<std::pair<int, int>> uploads;  // (first colour, bytes)
  std::vector<std::uint8_t> last_upload;
};

// The whole part run once on a fresh PC, shared by the tests below.
class StarTwisterRun : public ::testing::Test {
 protected:
  struct Run : part_test::PartPc {
    std::unique_ptr<frame_test::PortRecorder> recorder;
    std::unique_ptr<StarTwister> part;
    std::vector<std::pair<int, int>> setup_uploads;
    std::vector<std::uint8_t> setup_palette;
    std::vector<FrameWrites> frames;  // frames[f - 1] for frame f
  };
  static Run* run;

  static void SetUpTestSuite() {
    run = new Run;
    run->recorder = std::make_unique<frame_test::PortRecorder>(run->pc->machine, run->pc->vga, 0x3C0, 0x20);
    run->part = std::make_unique<StarTwister>(run->pc->machine);
    run->part->run();
    split_into_frames(*run);
  }
  static void TearDownTestSuite() { delete run; }

  static void split_into_frames(Run& r) {
    const auto& w = r.recorder->writes;
    frame_test::DacBlocks* uploads = &r.setup_uploads;
    std::vector<std::uint8_t>* bytes = &r.setup_palette;
    for (std::size_t i = 0; i < w.size(); ++i) {
      if (w[i].port == 0x3D4 && w[i].value == 0x0C) {
        r.frames.emplace_back();
        r.frames.back().flip_time = w[i].time;
        r.frames.back().display_start = static_cast<std::uint16_t>(w[i + 1].value << 8 | w[i + 3].value);
        uploads = &r.frames.back().uploads;
        bytes = &r.frames.back().last_upload;
        continue;
      }
      if (!r.frames.empty() && r.frames.back().first_draw_time == 0 && w[i].port != 0x3D4 && w[i].port != 0x3D5)
        r.frames.back().first_draw_time = w[i].time;
      frame_test::note_dac_write(w[i].port, w[i].value, *uploads, bytes);
    }
  }
};
StarTwisterRun::Run* StarTwisterRun::run = nullptr;

TEST_F(StarTwisterRun, DisplayStartSequence) {
  ASSERT_EQ(run->frames.size(), 1050u);
  for (int f = 1; f <= 1050; ++f) {
    const int scroll = f > 871 ? 80 * (f - 871) : 0;
    const int shown = (f % 2 ? 0x7D00 : 0) + scroll;  // the page drawn in the previous frame
    ASSERT_EQ(run->frames[static_cast<std::size_t>(f - 1)].display_start, shown) << f;
  }
  EXPECT_EQ(run->frames[870].display_start, 0x7D00);  // frame 871
  EXPECT_EQ(run->frames[871].display_start, 0x0050);  // frame 872: the first scrolled start
  EXPECT_EQ(run->frames[1049].display_start, 0x37F0); // frame 1050
}

TEST_F(StarTwisterRun, FadeWindowsAndPalettes) {
  // Set-up: the target palette goes to the DAC before frame 1.
  ASSERT_EQ(run->setup_uploads, (std::vector<std::pair<int, int>>{{0, 768}}));
  EXPECT_TRUE(std::equal(run->setup_palette.begin(), run->setup_palette.end(),
                         star_twister::target_palette.begin()));
  for (int f = 1; f <= 1050; ++f) {
    const auto& frame = run->frames[static_cast<std::size_t>(f - 1)];
    const bool fades = f <= 64 || f >= 988;
    ASSERT_EQ(frame.uploads.size(), fades ? 1u : 0u) << f;
    if (fades) {
      ASSERT_EQ(frame.uploads[0], (std::pair<int, int>{0, 768})) << f;
    }
  }
  // Frame 1's step raises the black working palette by one.
  for (std::size_t i = 0; i < 768; ++i)
    ASSERT_EQ(run->frames[0].last_upload[i], star_twister::target_palette[i] ? 1 : 0) << i;
  // Every colour has reached its target after step 63; step 64 keeps it.
  const auto reached = [](const FrameWrites& f) {
    return std::equal(f.last_upload.begin(), f.last_upload.end(), star_twister::target_palette.begin());
  };
  EXPECT_FALSE(reached(run->frames[61]));
  EXPECT_TRUE(reached(run->frames[62]));
  EXPECT_TRUE(reached(run->frames[63]));
  // The fade-out ends black: 63 steps from components of at most 63.
  EXPECT_NE(run->frames[1048].last_upload, std::vector<std::uint8_t>(768, 0));
  EXPECT_EQ(run->frames[1049].last_upload, std::vector<std::uint8_t>(768, 0));
  for (int c = 0; c < 256; ++c) ASSERT_EQ(run->pc->vga.dac().colour(c), (std::array<std::uint8_t, 3>{0, 0, 0})) << c;
}

TEST_F(StarTwisterRun, EveryFrameFitsInOneDisplayFrame) {
  const pc::Picos period = run->pc->vga.frame_period();
  EXPECT_NEAR(1e12 / static_cast<double>(period), 54.44, 0.01);
  // Each frame draws right after its retrace wait; one retrace after the
  // other means no frame took longer than a display frame.
  for (std::size_t i = 1; i < run->frames.size(); ++i) {
    const pc::Picos gap = run->frames[i].first_draw_time - run->frames[i - 1].first_draw_time;
    ASSERT_GT(gap, period - 5 * pc::kPortAccessCost) << i + 1;
    ASSERT_LT(gap, period + 5 * pc::kPortAccessCost) << i + 1;
  }
}

TEST_F(StarTwisterRun, StateThePartLeaves) {
  const pc::Vga& vga = run->pc->vga;
  EXPECT_EQ(vga.crtc().start_address(), 0x37F0);
  EXPECT_EQ(vga.sequencer().r[0x04], 0x06);  // unchained
  EXPECT_EQ(vga.crtc().r[0x09], 0x42);       // three scan lines a row
  EXPECT_EQ(vga.crtc().r[0x13], 0x28);       // 80 bytes a row
  EXPECT_EQ(vga.vertical_timing().lines_per_frame, 578);
  EXPECT_EQ(vga.vertical_timing().visible_lines(), 487);
  const auto& s = run->part->state();
  EXPECT_EQ(s.pages.scroll, 14400);  // never written to the CRTC
  EXPECT_EQ(s.frame_counter, 0);
  EXPECT_EQ(s.star.angle, 1050 * 5 % 720);
  EXPECT_EQ(s.twister.record, (2 + 3 * 1049) % 431 + 3);  // wrapped at a frame's start, then + 3
}

TEST_F(StarTwisterRun, BothPagesHoldPicturesOnlyInRowsOneTo238) {
  const pc::Vga& vga = run->pc->vga;
  for (std::uint32_t page : {0u, 0x7D00u}) {
    int drawn = 0;
    for (std::uint32_t row = 0; row < 400; ++row) {
      for (std::uint32_t b = 0; b < 80; ++b) {
        for (int p = 0; p < 4; ++p) {
          const std::uint8_t v = vga.plane_byte(p, static_cast<std::uint16_t>(page + 80 * row + b));
          if (row >= 1 && row <= 238) {
            drawn += v != 0;
          } else {
            ASSERT_EQ(v, 0) << "page " << page << " row " << row << " byte " << b;
          }
        }
      }
    }
    EXPECT_GT(drawn, 10000) << page;
  }
}

}  // namespace
