/*
 * Runs the part frame by frame: the frame number selects a phase, and the phase decides how many
 * objects are drawn and what fades, moves or morphs. Each frame draws the background over the
 * whole draw page, then the objects on top, and only then flips. The morph, the light positions
 * and the light intensities are updated after the drawing, so they show from the next frame on.
 */
#include "parts/showone/three_lights/three_lights.h"

#include <span>

#include "assets/pictures/planet/planet_picture.h"
#include "frame/vga/copies.h"
#include "frame/vga/dac.h"
#include "frame/vga/ports.h"
#include "frame/vga/retrace.h"
#include "parts/showone/three_lights/rotozoom.h"

namespace three_lights {

namespace {

const frame::vga::PartCopies& kVga = frame::vga::copies::three_lights;
constexpr std::uint16_t kTurn = 1024;

Picture background() { return Picture(assets::planet::planet_picture()); }

}  // namespace

// Takes whole phases off f until the rest fits: frame 241 leaves 1, the first frame of red_light.
// Past 3780 info is null, and run_frame reads it untested, so the frame count must stay within
// kFrames.
PhaseFrame phase_of_frame(int f) {
  for (const PhaseInfo& p : kPhases) {
    if (f <= p.frames) return {&p, f};
    f -= p.frames;
  }
  return {nullptr, 0};
}

// Adding a full turn before taking one off keeps the value from going negative: angle 0 becomes
// 1023. The light angles 3 to 5 keep their start value 0.
ThreeLights::ThreeLights(pc::Machine& machine, const demo_frame::WindowCubeResult& from_window_cube) : m_(machine) {
  // One unit behind the cube the window cube showed last, so the solid
  // carries on with its next step.
  for (std::size_t k = 0; k < 3; ++k)
    s_.scene.part_angles[k] = static_cast<std::uint16_t>((from_window_cube.cube_angles[k] + kTurn - 1) % kTurn);
  // The page the window cube showed last: the first frame is drawn on screen.
  s_.pages.display = static_cast<std::uint16_t>(from_window_cube.draw_page ^ kVga.flip_page->page_bytes);
}

// The view distance comes before the early return because it needs 236 calls to grow from 20 to
// 256, far more than the morph's 50.
void ThreeLights::recede_and_morph() {
  if (s_.scene.projection.view_distance != kFullViewDistance) ++s_.scene.projection.view_distance;
  if (s_.morph_step == kMorphSteps) return;
  const std::int32_t k = s_.morph_step;
  std::span<Point3> v = s_.scene.objects[solid_object].vertices();
  // Blends from the fixed shapes each time, so truncation does not add up: at k = 25 a 40 heading
  // for 100 becomes 70. The last k is 49, which gives 98.
  const auto blend = [k](std::int16_t source, std::int16_t target) {
    return static_cast<std::int16_t>(source + (std::int32_t{target} - source) * k / kMorphSteps);
  };
  for (std::size_t i = 0; i < kSolidVertices; ++i) {
    const Point3 s = morph_source[i];
    const Point3 t = morph_target[i];
    v[i] = {blend(s.x, t.x), blend(s.y, t.y), blend(s.z, t.z)};
  }
  ++s_.morph_step;
}

void ThreeLights::run_frame() {
  const int f = ++s_.frame;
  const PhaseFrame at = phase_of_frame(f);
  const Phase phase = at.info->phase;
  const std::size_t n = at.info->objects;
  Scene& scene = s_.scene;

  frame::vga::wait_retrace_end(m_);
  if (f == 1) frame::vga::set_dac_block(m_, *kVga.set_dac_block, s_.working_palette, 0, kFirstFrameUploadBytes);
  if (phase == Phase::picture) {
    if (at.frame <= kFadeToPictureLast)
      frame::vga::fade_in_step(m_, *kVga.fade_in, s_.working_palette, assets::planet::picture_palette());
    // Frames 2442 to 2640 move the centre row from 120 to 319, below the 240 rows of the screen.
    if (at.frame >= kSlideFirst) ++scene.projection.centre_row;
    if (at.frame >= kFadeOutFirst) frame::vga::fade_out_step(m_, *kVga.fade_out, s_.working_palette);
  }
  update_angles(scene);
  const DrawTarget target{frame::vga::port::kVideoSegment, s_.pages.display};
  rotozoom_frame(m_, target, background(), s_.rotozoom_angle);
  // Only the first n entries change places, so a cube whose phase has not come yet keeps its place
  // in the list. With the solid alone there is nothing to order.
  if (phase != Phase::recede) sort_objects_by_z(scene, n);
  for (std::size_t i = 0; i < n; ++i)
    draw_object(m_, target, scene, scene.objects[scene.object_list[i]], s_.span_table);
  const bool light_phase = phase != Phase::recede && phase != Phase::picture;
  // 0 to 2 in the light phases. In recede the unsigned subtraction wraps and in picture it gives
  // 3, so the value may index only under light_phase.
  const std::size_t light = static_cast<std::size_t>(phase) - static_cast<std::size_t>(Phase::red_light);
  if (phase == Phase::recede) {
    recede_and_morph();
  } else if (light_phase) {
    frame::vga::fade_in_step(m_, *kVga.fade_in_second, std::span(s_.light_cube_colours).subspan(6 * light, 6),
                             std::span(light_cube_targets).subspan(6 * light, 6),
                             {.colour_base = static_cast<std::uint8_t>(2 * light)});
  }
  // Runs in recede too, so the red cube already has a position when its phase begins.
  update_lights(scene);
  frame::vga::flip_page(m_, *kVga.flip_page, s_.pages);
  if (light_phase && scene.light_intensity[light] != kFullIntensity) ++scene.light_intensity[light];
}

void ThreeLights::run() {
  // The border shows the picture's black, colour 94; the last read of the
  // input status left the attribute flip-flop at its index.
  frame::vga::set_overscan_colour(m_, *kVga.set_overscan_colour);
  while (s_.frame < kFrames) run_frame();
}

}  // namespace three_lights

// The temporary lives until the end of the statement, so the part's state lasts for the whole run.
void run_three_lights(pc::Pc& pc, const demo_frame::WindowCubeResult& from_window_cube) {
  three_lights::ThreeLights(pc.machine, from_window_cube).run();
}
