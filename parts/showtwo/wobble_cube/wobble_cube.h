#pragma once
#include <array>
#include <cstdint>

#include "frame/vga/pages.h"
#include "frame/vga/palette.h"
#include "parts/showtwo/wobble_cube/cube_draw.h"
#include "platform/pc/pc.h"
#include "player/player.h"

// The last part of showtwo: in mode_320x240, stripes wipe in from the top
// and the bottom, the screen flashes white, and for 1050 frames the swaying,
// squashing cube turns over the stripes, fading in from white and at the
// end out to black while the music's master volume is lowered.
namespace wobble_cube {

inline constexpr int kWipeFrames = 60;
inline constexpr int kFlashFrames = 64;
inline constexpr std::int16_t kFrames = 1050;
inline constexpr std::int16_t kFadeInFrom = 986;  // counter 1050 to 986: frames 1 to 65
inline constexpr std::int16_t kFadeOutBelow = 64; // counter 63 to 1: frames 988 to 1050

// The part's data: every variable it keeps, at its start values.
struct WobbleCubeState {
  frame::vga::PageWords pages{.display = 0x5140};
  frame::vga::DacPalette working_palette{};
  CubeMotion cube;
  std::int16_t frame_counter = kFrames;  // counts down to 1
};

class WobbleCube {
 public:
  WobbleCube(pc::Machine& machine, player::Player& music) : m_(machine), music_(music) {}

  void run();
  // The pieces of run(), in its order.
  void set_up();
  void wipe_in();
  void flash();
  void fill_background();
  void run_frame();

  const WobbleCubeState& state() const { return s_; }

 private:
  pc::Machine& m_;
  player::Player& music_;
  WobbleCubeState s_;
  std::array<flat_triangle::EdgeRow, kEdgeRows> edges_{};
};

}  // namespace wobble_cube

// The part's entry as the demo frame calls it.
void run_wobble_cube(pc::Pc& pc, player::Player& music);
