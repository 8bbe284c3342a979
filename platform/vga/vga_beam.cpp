// The beam: one event per scan line, the vertical intervals, the start-address
// latch and the input status bits with their prediction for polling waits.
#include <algorithm>

#include "platform/vga/vga.h"

namespace pc {

namespace {

// Where, inside a line of `period` starting at `start`, the horizontal display ends.
Picos display_end_in(Picos start, Picos period, const vga::HorizontalTiming& h) {
  if (h.display_chars >= h.total_chars) return start + period;
  return start + period * static_cast<Picos>(h.display_chars) / static_cast<Picos>(h.total_chars);
}

}  // namespace

Picos Vga::frame_period() const {
  return vga::lines_duration(horizontal_timing(), static_cast<std::uint64_t>(vertical_timing().lines_per_frame));
}

void Vga::run_event(Picos /*now*/) { start_line(line_end_); }

void Vga::start_line(Picos at) {
  vga::VerticalTiming vt = vertical_timing();
  bool new_frame = !powered_on_;
  if (!powered_on_) {
    powered_on_ = true;
    beam_ = vga::VerticalState{-1, false, false};
  } else {
    end_of_line();
  }
  vga::LineStep step = vga::next_line(vt, beam_);
  beam_ = step.state;
  new_frame = new_frame || step.new_frame;
  // The start address is taken at the start of the vertical retrace; the
  // frame after it is scanned from there.
  if (step.retrace_began) latched_start_ = crtc_.start_address();

  vga::HorizontalTiming ht = horizontal_timing();
  Picos period = line_clock_.next_period(ht);
  line_start_ = at;
  line_end_ = at + period;
  display_end_time_ = display_end_in(at, period, ht);

  if (new_frame) begin_frame(at);
  if (drawing_ && !frame_done_ && beam_.line < frame_lines_) draw_line(beam_.line);
}

std::uint8_t Vga::status_bits(const vga::VerticalState& s, const vga::VerticalTiming& vt, bool past_display) const {
  // Bit 0: no picture is being drawn, because the beam is past the line's
  // display end or on a line outside the display period (or blanked).
  bool vertical_off = s.line > vt.display_end || s.blank;
  return static_cast<std::uint8_t>((s.retrace ? 0x08 : 0x00) | ((vertical_off || past_display) ? 0x01 : 0x00));
}

Picos Vga::when_port_matches(std::uint16_t port, std::uint8_t mask, std::uint8_t value, Picos from) {
  if (!is_crtc_port(port) || (port & 0x0F) != 0x0A) return kNever;  // other registers change only when written
  // Run the line counter forward from the current line with the registers as
  // they are, from one line where something may change to the next. The
  // counter's state (line, retrace, blank) repeats within four frames, so a
  // match that has not come by then never comes.
  vga::VerticalTiming vt = vertical_timing();
  vga::HorizontalTiming ht = horizontal_timing();
  vga::VerticalState s = beam_;
  Picos start = powered_on_ ? line_start_ : line_end_;
  Picos end = line_end_;
  Picos display_end = powered_on_ ? display_end_time_ : line_end_;
  std::uint64_t lines_ahead = 0;  // lines after the current one up to the end of `s`
  const int limit = 4 * (vt.lines_per_frame + 16);
  for (int i = 0; i <= limit; ++i) {
    if ((status_bits(s, vt, false) & mask) == value && display_end > start && display_end > from)
      return std::max(start, from);
    if ((status_bits(s, vt, true) & mask) == value && end > display_end && end > from)
      return std::max(display_end, from);
    // The line after the current one is looked at in any case (the current
    // line may have matched only before `from`); after that, lines that look
    // like the one before cannot match either and are skipped.
    int skip = i == 0 ? 1 : vga::lines_to_next_change(vt, s);
    s = vga::next_line(vt, vga::VerticalState{s.line + skip - 1, s.retrace, s.blank}).state;
    lines_ahead += static_cast<std::uint64_t>(skip);
    start = line_end_ + line_clock_.peek_duration(ht, lines_ahead - 1);
    end = line_end_ + line_clock_.peek_duration(ht, lines_ahead);
    display_end = display_end_in(start, end - start, ht);
  }
  return kNever;
}

}  // namespace pc
