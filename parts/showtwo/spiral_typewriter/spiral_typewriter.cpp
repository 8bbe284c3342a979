/*
 * Runs the part frame by frame until its end countdown is used up. Each frame flips the page,
 * waits for the retrace, steps the text and the fades, then draws the panel and the emblem into
 * the draw page.
 */
#include "parts/showtwo/spiral_typewriter/spiral_typewriter.h"

#include "frame/vga/copies.h"
#include "frame/vga/dac.h"
#include "frame/vga/modes.h"
#include "frame/vga/retrace.h"

namespace spiral_typewriter {

namespace {
const frame::vga::PartCopies& kVga = frame::vga::copies::spiral_typewriter;
}  // namespace

void SpiralTypewriter::set_up() {
  frame::vga::set_bios_mode(m_, kVga.set_bios_mode->mode);
  // Border colour 9, interrupts off from the status read to the second write.
  frame::vga::set_overscan_colour(m_, *kVga.set_overscan_colour);
}

bool SpiralTypewriter::run_frame() {
  frame::vga::flip_page(m_, *kVga.flip_page, s_.pages);
  frame::vga::wait_retrace_start(m_);
  if (s_.typewriter.end) {
    if (--s_.end_countdown == 0) return false;
    if (s_.end_countdown <= kFadeOutFrom) frame::vga::fade_out_step(m_, *kVga.fade_out, s_.working_palette);
  } else if (--s_.typewriter_countdown == 0) {
    type_step(m_, s_.typewriter);
    // The first wait is 500 frames; from then on a countdown of 1 reaches 0 every frame, so a type
    // step runs each time until the text ends.
    s_.typewriter_countdown = 1;
  }
  if (s_.fade_in_counter != 0)
    frame::vga::fade_in_step(m_, *kVga.fade_in, s_.working_palette, spiral_palette,
                             frame::vga::FadeInArgs{.fade_counter = &s_.fade_in_counter});
  // Taken after the flip, which works on the same page ring.
  const std::uint16_t page = s_.draw_segment();
  if (s_.panel.has_records()) {
    project_panel(s_.panel, scratch_);
    draw_panel(m_, page, scratch_);
  }
  PageEraseList& list = s_.erase_lists[static_cast<std::size_t>(s_.draw_page())];
  // The old emblem must go first: draw_emblem records over this list from its start.
  erase_spans(m_, page, list);
  step_fly_in(s_.emblem);
  draw_emblem(m_, page, s_.emblem, list, scratch_);
  return true;
}

void SpiralTypewriter::run() {
  set_up();
  while (run_frame()) {
  }
}

}  // namespace spiral_typewriter

// The object lives for this call only, so each run begins from the start values.
void run_spiral_typewriter(pc::Pc& pc) { spiral_typewriter::SpiralTypewriter(pc.machine).run(); }
