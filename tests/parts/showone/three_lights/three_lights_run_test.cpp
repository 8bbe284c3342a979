/*
 * Runs the whole part on an emulated PC and judges it by its port writes, its final state and the
 * video memory. The fixture runs all 3780 frames once, and split_into_frames cuts the recorded
 * writes at each page flip into one record per frame. The shared tests only read that record and
 * the machine's end state, so their order does not matter. The remaining tests build their own
 * machine to look at the start of the part, or need only the phase table.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "assets/pictures/planet/planet_picture.h"
#include "parts/showone/three_lights/three_lights.h"
#include "tests/frame/port_recorder.h"
#include "tests/parts/showone/three_lights/mode_256x240_pc.h"

namespace {

using three_lights::ThreeLights;

// Three angles and a page offset handed on by the preceding part. With 3C00h here the first frame
// is drawn into page 0 and shown from there.
constexpr demo_frame::WindowCubeResult kWindowCubeResult{{320, 272, 592}, 0x3C00};

struct Upload {
  int first_colour;
  std::vector<std::uint8_t> bytes;
};

// What the part did in one frame, read back from its port writes.
struct FrameWrites {
  std::uint16_t display_start = 0;
  pc::Picos first_write = 0;  // the first write after the frame's retrace wait
  std::vector<Upload> uploads;
};

// The first 1 to 3780 part frames, as uploads other than the solid's face
// colours (single colours 129 to 152), and the face colours apart.
struct RunRecord {
  std::vector<FrameWrites> frames;  // frames[f - 1] for part frame f
  // Runs in step with frames: entry f - 1 belongs to part frame f.
  std::vector<std::vector<Upload>> face_colours;
};

// Uses the write of CRTC index 0Ch, the high byte of the display start, as the end of a frame.
// What follows it belongs to the next one. The flip must appear as four consecutive writes: index
// 0Ch, high byte, index 0Dh, low byte.
RunRecord split_into_frames(const std::vector<frame_test::PortRecorder::Write>& w) {
  RunRecord r;
  r.frames.emplace_back();
  r.face_colours.emplace_back();
  bool frame_open = false;
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (!frame_open && w[i].port != 0x3C0) {  // the border is set before the first wait
      r.frames.back().first_write = w[i].time;
      frame_open = true;
    }
    if (w[i].port == 0x3D4 && w[i].value == 0x0C) {
      r.frames.back().display_start = static_cast<std::uint16_t>(w[i + 1].value << 8 | w[i + 3].value);
      // Together with the loop's own increment this skips all four writes of the flip, so none of
      // them can be taken for the first write of the next frame.
      i += 3;
      r.frames.emplace_back();
      r.face_colours.emplace_back();
      frame_open = false;
    } else if (w[i].port == 0x3C8) {
      Upload u{w[i].value, {}};
      while (i + 1 < w.size() && w[i + 1].port == 0x3C9) u.bytes.push_back(w[++i].value);
      // The length matters too: a face colour is a single colour of three bytes, while a palette
      // upload is longer even if it passes through these numbers.
      const bool face = u.first_colour >= 129 && u.first_colour <= 152 && u.bytes.size() == 3;
      (face ? r.face_colours.back() : r.frames.back().uploads).push_back(u);
    }
  }
  // Each flip opens a new frame, so after the last flip an empty one is left over in both lists.
  r.frames.pop_back();
  r.face_colours.pop_back();
  return r;
}

// The whole part run once in mode_256x240, shared by the tests below.
class ThreeLightsRun : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the part and the recorder are gone before the PC
  // they were built on.
  struct Run {
    three_lights_test::Mode256x240Pc pc;
    std::unique_ptr<frame_test::PortRecorder> recorder;
    std::unique_ptr<ThreeLights> part;
    RunRecord record;
    int software_interrupts = 0;
  };
  // Static because the suite's tests share one run; each test gets its own fixture object, but the
  // 3780 frames are too long to repeat for each.
  static Run* run;

  static void SetUpTestSuite() {
    run = new Run;
    pc::Pc& pc = *run->pc.pc;
    // Colour 255 as the window cube leaves every colour but 0: black. Mark it
    // to see that the part never writes it.
    pc.machine.out8(0x3C8, 255);
    for (std::uint8_t c : {11, 22, 33}) pc.machine.out8(0x3C9, c);
    // The handler captures nothing and reaches the counter through the static pointer, so run must
    // be set before the part starts.
    pc.machine.on_software_interrupt([](std::uint8_t, const pc::Regs&) { ++run->software_interrupts; });
    // Attached after colour 255 has been marked, so those writes stay out of the record, but
    // before the part is built, so that writes from its constructor are included.
    run->recorder = std::make_unique<frame_test::PortRecorder>(pc.machine, pc.vga, 0x3C0, 0x20);
    run->part = std::make_unique<ThreeLights>(pc.machine, kWindowCubeResult);
    run->part->run();
    run->record = split_into_frames(run->recorder->writes);
  }
  static void TearDownTestSuite() { delete run; }

  // Takes the part's frame number, which counts from 1.
  static const FrameWrites& frame(int f) { return run->record.frames[static_cast<std::size_t>(f - 1)]; }
};
ThreeLightsRun::Run* ThreeLightsRun::run = nullptr;

TEST_F(ThreeLightsRun, FramesAndDisplayStarts) {
  ASSERT_EQ(run->record.frames.size(), 3780u);
  // The first frame goes to the page the window cube showed last (0), and
  // the first flip shows that same page.
  for (int f = 1; f <= 3780; ++f) ASSERT_EQ(frame(f).display_start, f % 2 ? 0 : 0x3C00) << f;
  // Frame 3780 is even, so the screen ends on 3C00h, while pages.display has already moved on to
  // 0, the page a further frame would use.
  EXPECT_EQ(run->pc.vga().crtc().start_address(), 0x3C00);
  EXPECT_EQ(run->part->state().pages.display, 0);
}

TEST_F(ThreeLightsRun, EveryFrameFitsInOneDisplayFrame) {
  const pc::Picos period = run->pc.vga().frame_period();
  // The period is in picoseconds, so 1e12 divided by it gives frames per second.
  EXPECT_NEAR(1e12 / static_cast<double>(period), 59.7, 0.1);
  for (int f = 2; f <= 3780; ++f) {
    const pc::Picos gap = frame(f).first_write - frame(f - 1).first_write;
    // A frame that took too long would miss its retrace and wait for the next, making the gap
    // about two periods. The margin of five port accesses is far too small to hide that.
    ASSERT_GT(gap, period - 5 * pc::kPortAccessCost) << f;
    ASSERT_LT(gap, period + 5 * pc::kPortAccessCost) << f;
  }
}

TEST_F(ThreeLightsRun, PaletteUploadsFollowThePhases) {
  const auto upload_shape = [](const FrameWrites& fw) {
    std::vector<std::pair<int, std::size_t>> v;
    for (const Upload& u : fw.uploads) v.emplace_back(u.first_colour, u.bytes.size());
    return v;
  };
  using Shape = std::vector<std::pair<int, std::size_t>>;
  // The phases take 240, three times 300, and 2640 frames, so picture frame p is part frame 1140 +
  // p. For example, 3718 - 1140 = 2578, and from there to 2640 are the 63 steps of the fade out.
  for (int f = 1; f <= 3780; ++f) {
    Shape expected;
    // 765 bytes are 255 colours, which leaves colour 255 out. The mark set before the run shows
    // that it was never touched.
    if (f == 1) expected = {{0, 765}};
    if (f >= 241 && f <= 540) expected = {{200, 6}};
    if (f >= 541 && f <= 840) expected = {{202, 6}};
    if (f >= 841 && f <= 1140) expected = {{204, 6}};
    if (f >= 1141 && f <= 2644) expected.push_back({0, 384});  // picture frames 1 to 1504
    if (f >= 3718) expected.push_back({0, 384});                 // picture frames 2578 to 2640
    ASSERT_EQ(upload_shape(frame(f)), expected) << "frame " << f;
  }
  EXPECT_EQ(frame(1).uploads[0].bytes, std::vector<std::uint8_t>(765, 63));
  EXPECT_EQ(run->pc.vga().dac().colour(255), (std::array<std::uint8_t, 3>{11, 22, 33}));
}

TEST_F(ThreeLightsRun, LightCubesFadeToTheirTwoShades) {
  struct Case {
    int phase_start;  // the phase's first part frame
    int colour;
    std::array<std::uint8_t, 6> target;
  };
  const Case cases[] = {{241, 200, {40, 0, 0, 50, 0, 0}}, {541, 202, {0, 40, 0, 0, 50, 0}},
                        {841, 204, {0, 0, 40, 0, 0, 50}}};
  for (const Case& c : cases) {
    const auto& first = frame(c.phase_start).uploads[0];
    EXPECT_EQ(first.first_colour, c.colour);
    std::array<std::uint8_t, 6> expected{};
    for (std::size_t i = 0; i < 6; ++i) expected[i] = c.target[i] == 63 ? 63 : 62;
    EXPECT_TRUE(std::equal(first.bytes.begin(), first.bytes.end(), expected.begin()));
    // A component aimed at 50 arrives after 13 steps, at 40 after 23, at 0 after 63.
    for (int step : {13, 23, 62, 63}) {
      const auto& b = frame(c.phase_start + step - 1).uploads[0].bytes;
      for (std::size_t i = 0; i < 6; ++i) {
        // Every component starts at 63 and falls by one a step until it meets its target. At step
        // 13 a component aimed at 40 still has 63 - 13 - 40 = 10 to go and stands at 50.
        const int left = std::max(0, 63 - step - c.target[i]);
        EXPECT_EQ(b[i], c.target[i] + left) << "colour " << c.colour << " step " << step << " byte " << i;
      }
    }
    // These values are read after the whole run. They still hold because the picture's later
    // uploads cover colours 0 to 127 only.
    for (int k = 0; k < 2; ++k)
      for (int ch = 0; ch < 3; ++ch)
        EXPECT_EQ(run->pc.vga().dac().colour(c.colour + k)[static_cast<std::size_t>(ch)],
                  c.target[static_cast<std::size_t>(3 * k + ch)]);
  }
}

TEST_F(ThreeLightsRun, PictureFadesInFromWhiteAndOutToBlack) {
  const auto& target = assets::planet::picture_palette();
  // Returns the last palette upload of a part frame; it may be used only for frames that have one.
  const auto fade = [](int f) -> const std::vector<std::uint8_t>& {
    const auto& u = frame(f).uploads;
    return u.back().bytes;
  };
  // Picture frame 1 lowers every differing component by one.
  for (std::size_t i = 0; i < 384; ++i) ASSERT_EQ(fade(1141)[i], target[i] == 63 ? 63 : 62) << i;
  // Reached after 63 steps at most; the later steps repeat it.
  EXPECT_TRUE(std::equal(target.begin(), target.end(), fade(1141 + 62).begin()));
  // The last upload of the fade in, at picture frame 1504, must still equal the target, which
  // shows that the repeated steps do not overshoot.
  EXPECT_TRUE(std::equal(target.begin(), target.end(), fade(2644).begin()));
  // The fade out starts from the picture and ends black after 63 steps.
  for (std::size_t i = 0; i < 384; ++i) ASSERT_EQ(fade(3718)[i], target[i] ? target[i] - 1 : 0) << i;
  // The brightest possible component is 63, so 63 steps of one bring every colour to black exactly
  // on the part's last frame.
  EXPECT_EQ(fade(3780), std::vector<std::uint8_t>(384, 0));
  for (int c = 0; c < 128; ++c) ASSERT_EQ(run->pc.vga().dac().colour(c), (std::array<std::uint8_t, 3>{0, 0, 0})) << c;
}

TEST_F(ThreeLightsRun, SolidIsBlackWhileNoLightShines) {
  int lit_faces = 0;
  for (int f = 1; f <= 240; ++f) {
    for (const Upload& u : run->record.face_colours[static_cast<std::size_t>(f - 1)]) {
      ASSERT_EQ(u.bytes, (std::vector<std::uint8_t>{0, 0, 0})) << f;
      ++lit_faces;
    }
  }
  // Guards against an empty pass: with no faces recorded, the loop above would check nothing. More
  // than four visible faces a frame, on average, are expected.
  EXPECT_GT(lit_faces, 240 * 4);
  // In the red phase only red light reaches the faces; at least one of them
  // reaches its full 63 once the intensity is 63.
  int brightest = 0;
  for (int f = 241; f <= 540; ++f)
    for (const Upload& u : run->record.face_colours[static_cast<std::size_t>(f - 1)]) {
      ASSERT_EQ(u.bytes[1], 0);
      ASSERT_EQ(u.bytes[2], 0);
      if (f == 241) {
        ASSERT_EQ(u.bytes[0], 0) << "intensity 0 on the phase's first frame";
      }
      // Tracks the strongest red over all faces and frames of the phase, since any single face may
      // be turned from the light.
      brightest = std::max<int>(brightest, u.bytes[0]);
    }
  EXPECT_GE(brightest, 60);
}

TEST_F(ThreeLightsRun, StateThePartLeaves) {
  const auto& s = run->part->state();
  EXPECT_EQ(s.scene.projection.view_distance, 256);
  EXPECT_EQ(s.scene.projection.centre_row, 319);
  EXPECT_EQ(s.morph_step, 50);
  EXPECT_EQ(s.scene.light_intensity, (std::array<std::int32_t, 3>{63, 63, 63}));
  // The angle moves by one a frame and wraps at 256, giving 3780 - 14 * 256 = 196.
  EXPECT_EQ(s.rotozoom_angle, 3780 % 256);
  // Starts one unit behind the 320 handed over and gains 6 a frame: 319 + 22680 = 22999, which is
  // 471 modulo 1024.
  EXPECT_EQ(s.scene.part_angles[0], (319 + 6 * 3780) % 1024);
  EXPECT_EQ(s.scene.part_angles[5], 3780 % 1024);
  // The shape stops one step short of the star: k = 49 of 50.
  const auto v = s.scene.objects[three_lights::solid_object].vertices();
  EXPECT_EQ(v[1], (three_lights::Point3{98, 98, -98}));
  EXPECT_EQ(v[11], (three_lights::Point3{147, 0, 0}));
  EXPECT_EQ(v[12], (three_lights::Point3{-147, 0, 0}));
  // Still mode_256x240, the border in colour 94, and no DOS or BIOS call.
  const pc::Vga& vga = run->pc.vga();
  EXPECT_EQ(vga.sequencer().r[0x04], 0x06);
  // The CRTC offset register counts in units of two bytes, so 20h gives the 64 bytes per row on
  // which the pixel addressing relies.
  EXPECT_EQ(vga.crtc().r[0x13], 0x20);
  EXPECT_EQ(vga.attribute().overscan(), 0x5E);
  EXPECT_EQ(run->software_interrupts, 0);
}

TEST_F(ThreeLightsRun, SolidSinksWhollyBelowTheScreenByTheLastFrame) {
  const auto& s = run->part->state();
  const auto& solid = s.scene.objects[three_lights::solid_object];
  std::array<three_lights::ScreenPoint, three_lights::kSolidVertices> screen{};
  // Projects the final vertices afresh with the rotation and projection the last frame left
  // behind, into a local array, so the shared scene is not changed.
  three_lights::transform_vertices(solid.vertices(), three_lights::slots_from(s.scene.rotation_slots, 0), {},
                                   s.scene.projection, {}, screen);
  for (const auto& p : screen) EXPECT_GT(p.y, 240);
}

TEST(ThreeLightsStart, AnglesStartOneUnitBehindAndTheFirstPageIsTheShownOne) {
  three_lights_test::Mode256x240Pc pc;
  const ThreeLights part(pc.machine(), {{0, 5, 1023}, 0});
  // Each angle handed over is lowered by one modulo 1024, so 0 becomes 1023. The other three
  // angles start at 0.
  EXPECT_EQ(part.state().scene.part_angles, (std::array<std::uint16_t, 6>{1023, 4, 1022, 0, 0, 0}));
  EXPECT_EQ(part.state().pages.display, 0x3C00);
}

TEST(ThreeLightsStart, FirstFrameIsDrawnIntoThePageOnScreen) {
  three_lights_test::Mode256x240Pc pc;
  // A page is 3C00h / 4 doublewords long, so 3C00h / 2 of them cover both. FFh works as a mark
  // because the picture's colours stay below 128 and the solid's faces use 129 to 152.
  pc.machine().fill32(0xA000, 0, 0xFFFFFFFF, 0x3C00 / 2);  // both pages marked
  ThreeLights part(pc.machine(), kWindowCubeResult);
  part.run_frame();
  const auto& picture = assets::planet::planet_picture();
  EXPECT_EQ(pc.pixel(0, 0, 0), picture[0x3BB0]);
  int marked = 0;
  for (std::uint16_t b = 0; b < 0x3C00; ++b) {
    for (int plane = 0; plane < 4; ++plane) {
      ASSERT_NE(pc.vga().plane_byte(plane, b), 0xFF) << "page 0 is rewritten whole";
      marked += pc.vga().plane_byte(plane, static_cast<std::uint16_t>(0x3C00 + b)) == 0xFF;
    }
  }
  // Every byte of the second page, in all four planes, must still hold the mark after the first
  // frame.
  EXPECT_EQ(marked, 4 * 0x3C00);
  part.run_frame();
  EXPECT_EQ(pc.pixel(0x3C00, 0, 0), picture[0x3BB0]);
  EXPECT_EQ(part.state().pages.display, 0);
}

TEST(ThreeLightsPhases, PhaseFramesAndTotal) {
  struct Case {
    int f;
    three_lights::Phase phase;
    int frame;
  };
  // The cases sit on phase borders, where an error of one would show: 841 follows 240 + 300 + 300
  // frames, so it is frame 1 of the blue phase, and 1140 is its frame 300.
  const Case cases[] = {{1, three_lights::Phase::recede, 1},        {240, three_lights::Phase::recede, 240},
                        {241, three_lights::Phase::red_light, 1},   {841, three_lights::Phase::blue_light, 1},
                        {1140, three_lights::Phase::blue_light, 300}, {1141, three_lights::Phase::picture, 1},
                        {3780, three_lights::Phase::picture, 2640}};
  for (const Case& c : cases) {
    const auto at = three_lights::phase_of_frame(c.f);
    ASSERT_NE(at.info, nullptr);
    EXPECT_EQ(at.info->phase, c.phase) << c.f;
    EXPECT_EQ(at.frame, c.frame) << c.f;
  }
  // The first frame past the end belongs to no phase, which is reported by a null info pointer.
  EXPECT_EQ(three_lights::phase_of_frame(3781).info, nullptr);
}

}  // namespace
