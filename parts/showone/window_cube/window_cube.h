#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "frame/demo/hand_over.h"
#include "frame/vga/pages.h"
#include "frame/vga/palette.h"
#include "parts/showone/window_cube/column_windows.h"
#include "parts/showone/window_cube/cube_model.h"
#include "parts/showone/window_cube/face_records.h"
#include "parts/showone/window_cube/file_picture.h"
#include "parts/showone/window_cube/magnifying_lens.h"
#include "parts/showone/window_cube/overlays.h"
#include "parts/showone/window_cube/sine_scroller.h"
#include "parts/showone/window_cube/texture_windows.h"
#include "platform/pc/pc.h"

// The second part of showone: in mode_256x240, 2640 frames of a rotating cube
// whose faces carry animated textures, cut in four of its five phases by
// column windows that show a dot grid, the picture of "fendo1.dat" or a wire
// cube, ending in a fade to a white background.
namespace window_cube {

inline constexpr int kFrames = 2640;
inline constexpr std::uint16_t kPageBytes = 0x3C00;

// One phase: its frames, the window bounds it sets at its start, and the
// steps each of its frames runs around the cube.
struct Phase {
  int frames;
  bool sets_bounds;
  ColumnWindows bounds;
  bool unfolds;           // phase 1: the Offset unfolds the page
  bool window_lines;      // erase two frames' old lines, draw new ones, advance the windows
  bool wire_cube;         // before the cube
  bool dot_grid;          // after the lines
};

inline constexpr std::array<Phase, 5> kPhases = {{
    {600, false, {}, true, false, false, false},
    {600, true, {{1, 60}, {-900, -900}, {-900, -900}}, false, true, false, true},
    {420, true, {{-1900, -1900}, {0, 60}, {-1900, -1900}}, false, true, false, false},
    {420, true, {{-900, -900}, {-900, -900}, {-60, 0}}, false, true, true, false},
    {600, true, {{-220, -180}, {-140, -100}, {-60, -20}}, false, true, true, true},
}};
inline constexpr int kFadeFrames = 64;  // the last frames of phase 5, after their flip

// How often each face animation ran.
struct StepCounts {
  int lens = 0, rotating_window = 0, zoom = 0, scroller = 0;
};

// The part's data: every variable it keeps, at its start values.
struct WindowCubeState {
  frame::vga::PageWords pages{.display = kPageBytes};  // the page word: names the draw page
  frame::vga::DacPalette working_palette{};
  std::uint8_t unfold_offset = 0;      // CRTC 13h during phase 1
  std::uint16_t unfold_fraction = 0;
  ColumnWindows windows;
  CubeAngles angles;
  RotationTerms terms;
  Corners cube{}, wire{};
  DotGrid dot_grid{};
  ScreenCorners cube_screen{};
  FaceRecords faces{};
  Sheet sheet{};
  LensState lens;
  ScrollerState scroller;
  RotatingWindowState rotating_window;
  ZoomState zoom;
  FilePicture file_picture;
  StepCounts steps;
  int frame = 0;  // frames run
};

class WindowCube {
 public:
  explicit WindowCube(pc::Pc& pc);

  // Start, the five phases, end.
  demo_frame::WindowCubeResult run();

  void set_up();
  // One frame of the part, the next after those run.
  void run_frame();
  // Frees the picture's block; the part's results.
  demo_frame::WindowCubeResult finish();

  // The per-frame cube: angles, corners, then the six faces with their
  // animations (faces 0 to 3 only when they face the viewer).
  void draw_textured_cube();

  const WindowCubeState& state() const { return *s_; }
  WindowCubeState& state() { return *s_; }

 private:
  void fill_face(std::size_t face);
  void unfold_step();

  pc::Pc& pc_;
  pc::Machine& m_;
  std::unique_ptr<WindowCubeState> s_;
};

// Which phase (0 to 4) frame f (1 to 2640) belongs to, and its frame within
// the phase (1 on).
struct PhaseFrame {
  int phase;
  int frame;
};
PhaseFrame phase_of_frame(int f);

}  // namespace window_cube

// The part's entry as the demo frame calls it: returns cube angles A, B, C
// and the draw page.
demo_frame::WindowCubeResult run_window_cube(pc::Pc& pc);
