#pragma once
#include <array>
#include <cstdint>

#include "frame/vga/pages.h"
#include "frame/vga/palette.h"
#include "parts/shared/flat_triangle/erase_span_list.h"
#include "parts/shared/flat_triangle/triangle_edges.h"
#include "parts/showone/star_twister/ball_chain.h"
#include "parts/showone/star_twister/spike_star.h"
#include "parts/showone/star_twister/star_spans.h"
#include "parts/showone/star_twister/twister_bar.h"
#include "platform/pc/pc.h"

// The first part of showone: in mode_320x162, 1050 frames of the twisted bar,
// the ball chain and the spinning star, fading in over the first 64 frames,
// scrolling up over the last 180 and fading out over the last 63.
namespace star_twister {

inline constexpr int kFrames = 1050;

// The part's data: every variable it keeps, at its start values.
struct StarTwisterState {
  frame::vga::PageWords pages{.display = 0x7D00};
  frame::vga::DacPalette working_palette{};
  StarMotion star;
  TwisterState twister;
  BallChainState balls;
  std::array<flat_triangle::EraseSpanList, 2> erase_lists;  // one per page
  std::int16_t frame_counter = kFrames;                     // counts down to 1
};

class StarTwister {
 public:
  explicit StarTwister(pc::Machine& machine) : m_(machine) {}

  // Sets the mode and palette, runs the 1050 frames, returns.
  void run();
  // One frame of the loop with the counter at its current value.
  void run_frame();

  const StarTwisterState& state() const { return s_; }

 private:
  void set_up();
  flat_triangle::EraseSpanList& draw_page_list();

  pc::Machine& m_;
  StarTwisterState s_;
  std::array<flat_triangle::EdgeRow, kStarEdgeRows> edges_{};
};

}  // namespace star_twister

// The part's entry as the demo frame calls it.
void run_star_twister(pc::Pc& pc);
