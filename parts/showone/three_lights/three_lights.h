#pragma once
#include <array>
#include <cstdint>

#include "frame/demo/hand_over.h"
#include "frame/vga/pages.h"
#include "frame/vga/palette.h"
#include "parts/showone/three_lights/face_drawing.h"
#include "parts/showone/three_lights/rotozoom.h"
#include "parts/showone/three_lights/vertex_transform.h"
#include "platform/pc/pc.h"

// The third part of showone: in the mode_256x240 the window cube left, a
// flat-shaded solid that recedes and morphs from the window cube's cube into
// a star, lit by three orbiting red, green and blue light cubes, in front of
// a turning, zooming planet picture; 3780 frames in five phases.
namespace three_lights {

enum class Phase : std::uint8_t { recede = 1, red_light, green_light, blue_light, picture };

struct PhaseInfo {
  Phase phase;
  int frames;
  std::size_t objects;  // entries of object_list drawn
};

inline constexpr std::array<PhaseInfo, 5> kPhases = {{
    {Phase::recede, 240, 1},
    {Phase::red_light, 300, 2},
    {Phase::green_light, 300, 3},
    {Phase::blue_light, 300, 4},
    {Phase::picture, 2640, 4},
}};
inline constexpr int kFrames = 3780;

// Picture phase frame windows (frame 1 to 2640 of the phase).
inline constexpr int kFadeToPictureLast = 1504;
inline constexpr int kSlideFirst = 2442;
inline constexpr int kFadeOutFirst = 2578;

inline constexpr std::int16_t kFullViewDistance = 256;
inline constexpr std::uint16_t kMorphSteps = 50;
inline constexpr std::int32_t kFullIntensity = 63;
inline constexpr std::uint8_t kBorderColour = 0x5E;  // 94, the picture's black
inline constexpr std::uint16_t kFirstFrameUploadBytes = 765;  // colours 0 to 254

// The part's data: every variable it keeps, at its start values.
struct ThreeLightsState {
  frame::vga::PageWords pages{};  // pages.display is the draw page
  frame::vga::DacPalette working_palette = [] {
    frame::vga::DacPalette p;
    p.fill(63);
    return p;
  }();
  std::array<std::uint8_t, 18> light_cube_colours = [] {
    std::array<std::uint8_t, 18> c;
    c.fill(63);
    return c;
  }();
  std::uint16_t morph_step = 0;
  std::uint16_t rotozoom_angle = 0;
  Scene scene;
  SpanTable span_table{};
  int frame = 0;  // frames run so far
};

// Target shades of the light cubes, two colours each: red, green, blue.
inline constexpr std::array<std::uint8_t, 18> light_cube_targets = {
    40, 0, 0, 50, 0, 0,  // red
    0, 40, 0, 0, 50, 0,  // green
    0, 0, 40, 0, 0, 50,  // blue
};

// The phase and its frame number (1-based) of part frame f (1 to 3780).
struct PhaseFrame {
  const PhaseInfo* info;
  int frame;
};
PhaseFrame phase_of_frame(int f);

class ThreeLights {
 public:
  ThreeLights(pc::Machine& machine, const demo_frame::WindowCubeResult& from_window_cube);

  // Runs the 3780 frames and returns.
  void run();
  // The next frame of the script.
  void run_frame();

  const ThreeLightsState& state() const { return s_; }

 private:
  void recede_and_morph();

  pc::Machine& m_;
  ThreeLightsState s_;
};

}  // namespace three_lights

// The part's entry as the demo frame calls it, with the window cube's result.
void run_three_lights(pc::Pc& pc, const demo_frame::WindowCubeResult& from_window_cube);
