#pragma once
#include <cstdint>

#include "frame/vga/palette.h"
#include "parts/showtwo/pillar_field/pillar_row.h"
#include "platform/pc/pc.h"

// The fourth part of showtwo, in the mode 13h that the parts before it left:
// the title fades in at the top of the screen and slides down and away while
// the rows it uncovers fill with copies of the pillar row; then the display
// repeats row 0 on every scan line and, for 2800 frames, only that row is
// drawn: the pillars approach, sway, swing, and fade to black at the end.
namespace pillar_field {

inline constexpr int kFadeInFrames = 256;
inline constexpr int kSlideFrames = 199;
inline constexpr std::uint16_t kLoopFrames = 2800;
inline constexpr std::uint16_t kFadeOutBelow = 128;     // loop counters 127 to 1
inline constexpr std::uint16_t kSlidePillarCounter = 199;  // the slide's one pillar frame
inline constexpr int kTitleRows = 40;

struct PillarFieldState {
  frame::vga::DacPalette working_palette{};
  std::uint16_t title_row = 1;         // screen row of the title's top row
  std::uint16_t title_offset = 0x140;  // the same as a byte offset, row x 320
  PillarRow pillars;
};

class PillarField {
 public:
  explicit PillarField(pc::Machine& machine) : m_(machine) {}

  void run();

  // The script's steps, in order (run calls them).
  void start();          // black palette, the title at row 1
  void fade_in();        // 256 frames
  void slide_title_down();
  void run_pillar_loop();
  // One frame of the pillar loop with the given counter (2800 down to 1).
  void run_loop_frame(std::uint16_t counter);

  // The title copied to the screen from title_row down, clipped at row 199.
  void draw_title();

  const PillarFieldState& state() const { return s_; }

 private:
  void pillar_frame(std::uint16_t counter);

  pc::Machine& m_;
  PillarFieldState s_;
};

}  // namespace pillar_field

// The part's entry as the demo frame calls it.
void run_pillar_field(pc::Pc& pc);
