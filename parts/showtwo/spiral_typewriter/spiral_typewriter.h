#pragma once
#include <array>
#include <cstdint>

#include "frame/vga/pages.h"
#include "parts/showtwo/spiral_typewriter/emblem_panel.h"
#include "parts/showtwo/spiral_typewriter/planar_spans.h"
#include "parts/showtwo/spiral_typewriter/tables/spiral_tables.h"
#include "parts/showtwo/spiral_typewriter/typewriter.h"
#include "platform/pc/pc.h"

// The first part of showtwo: in the 16-colour mode 0Dh, its four planes used
// as layers over a ring of eight display pages. The emblem flies in, the
// folded panel leaves a turning spiral trail, the typewriter writes its page;
// the palette fades from white into its colours, and 250 frames after the
// text is done the part has faded to black and returns.
namespace spiral_typewriter {

inline constexpr int kPages = 8;
inline constexpr std::int16_t kTypewriterStart = 500;
inline constexpr std::int16_t kEndFrames = 250;
inline constexpr std::int16_t kFadeInSteps = 63;
inline constexpr std::int16_t kFadeOutFrom = 63;  // end countdown values 63 to 1

// The part's data: every variable it keeps, at its start values.
struct SpiralTypewriterState {
  // ring[0]: the draw page's paragraph offset and its erase list's offset;
  // display: the start address of the page shown.
  frame::vga::PageWords pages{.display = 0x1F40};
  SpiralPalette working_palette = [] {
    SpiralPalette p;
    p.fill(63);
    return p;
  }();
  std::array<PageEraseList, kPages> erase_lists{};  // one per page, empty
  std::int16_t typewriter_countdown = kTypewriterStart;
  std::int16_t end_countdown = kEndFrames;
  std::int16_t fade_in_counter = kFadeInSteps;
  EmblemState emblem;
  PanelState panel;
  TypewriterState typewriter;

  std::uint16_t draw_segment() const { return static_cast<std::uint16_t>(0xA000 + pages.ring[0].paragraph); }
  int draw_page() const { return pages.ring[0].list / 0x1F40; }
};

class SpiralTypewriter {
 public:
  explicit SpiralTypewriter(pc::Machine& machine) : m_(machine) {}

  // Sets the mode and the border, runs the frames until the end countdown
  // runs out, returns.
  void run();
  void set_up();
  // One frame; false when the part ends in it (after its flip and wait).
  bool run_frame();

  const SpiralTypewriterState& state() const { return s_; }

 private:
  pc::Machine& m_;
  SpiralTypewriterState s_;
  DrawScratch scratch_;
};

}  // namespace spiral_typewriter

// The part's entry as the demo frame calls it.
void run_spiral_typewriter(pc::Pc& pc);
