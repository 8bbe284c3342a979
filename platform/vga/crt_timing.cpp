/*
 * Turns CRTC, sequencer and clock-select settings into line and frame geometry, from which it
 * derives how many lines may pass before the vertical state changes and how long they last.
 */
#include "platform/vga/crt_timing.h"

#include <algorithm>

namespace pc::vga {

namespace {
constexpr std::uint64_t kClock25 = 25'175'000;
constexpr std::uint64_t kClock28 = 28'322'000;
}  // namespace

int VerticalTiming::visible_lines() const {
  // Blanking that starts inside the display area cuts the picture short.
  return std::clamp(std::min(display_end + 1, blank_start), 0, lines_per_frame);
}

HorizontalTiming horizontal_timing(const Crtc& crtc, const Sequencer& seq, const MiscOutput& misc) {
  HorizontalTiming h;
  // Clock select 01 is the 28 MHz crystal; 00 and the external/reserved
  // settings (10, 11) run from the 25 MHz one.
  h.dot_hz = misc.clock_select() == 1 ? kClock28 : kClock25;
  if (seq.half_dot_clock()) h.dot_hz /= 2;
  h.dots_per_char = seq.eight_dot_chars() ? 8 : 9;
  h.total_chars = crtc.horizontal_total();
  h.display_chars = crtc.horizontal_display_end();
  return h;
}

VerticalTiming vertical_timing(const Crtc& crtc) {
  VerticalTiming v;
  v.lines_per_frame = crtc.vertical_total() + 2;
  v.retrace_start = crtc.vertical_retrace_start();
  v.retrace_end = crtc.vertical_retrace_end();
  v.blank_start = crtc.vertical_blank_start();
  v.blank_end = crtc.vertical_blank_end();
  v.display_end = crtc.vertical_display_end();
  v.line_compare = crtc.line_compare();
  return v;
}

int lines_to_next_change(const VerticalTiming& vt, const VerticalState& s) {
  int next = vt.lines_per_frame;  // the frame wraps to line 0
  auto consider = [&](int line) {
    if (line > s.line && line < next) next = line;
  };
  consider(vt.retrace_start);
  consider(vt.blank_start);
  consider(vt.display_end + 1);
  if (s.retrace) consider(s.line + 1 + ((vt.retrace_end - s.line - 1) & 0x0F));
  if (s.blank) consider(s.line + 1 + ((vt.blank_end - s.line - 1) & 0xFF));
  // Stays at least 1 even if the current line lies beyond a shortened frame.
  return std::max(1, next - s.line);
}

Picos lines_duration(const HorizontalTiming& h, std::uint64_t lines) {
  // Multiplying before the single division rounds down once per run, not once per line.
  unsigned __int128 numerator = static_cast<unsigned __int128>(h.dots_per_line()) * lines * kPicosPerSecond;
  return static_cast<Picos>(numerator / h.dot_hz);
}

}  // namespace pc::vga
