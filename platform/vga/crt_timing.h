#pragma once
#include <cstdint>

#include "platform/core/time.h"
#include "platform/vga/registers.h"

namespace pc::vga {

// Horizontal timing: the dot clock and the characters of one scan line.
struct HorizontalTiming {
  std::uint64_t dot_hz = 25'175'000;
  int dots_per_char = 9;
  int total_chars = 5;    // CRTC 00h + 5
  int display_chars = 1;  // CRTC 01h + 1

  std::uint64_t dots_per_line() const { return std::uint64_t(total_chars) * dots_per_char; }
};

// Vertical timing in scan lines, as the CRTC's line counter sees it.
struct VerticalTiming {
  int lines_per_frame = 2;  // vertical total + 2
  int retrace_start = 0;
  int retrace_end = 0;      // low 4 bits of the line that ends the retrace
  int blank_start = 0;
  int blank_end = 0;        // low 8 bits of the line that ends the blanking
  int display_end = 0;      // last line of the display period
  int line_compare = 0;

  // Lines 0 .. visible_lines() - 1 are shown: the display period cut short by
  // the start of blanking and by the frame's end.
  int visible_lines() const;
};

HorizontalTiming horizontal_timing(const Crtc& crtc, const Sequencer& seq, const MiscOutput& misc);
VerticalTiming vertical_timing(const Crtc& crtc);

// Where the line counter stands: the line and the two vertical intervals.
struct VerticalState {
  int line = 0;
  bool retrace = false;
  bool blank = false;
};

// The line after `s`: the counter wraps to 0 after the last line of the frame;
// retrace and blanking begin at their start lines and end at the first later
// line whose low bits equal the end registers (possibly in the next frame).
struct LineStep {
  VerticalState state;
  bool new_frame = false;       // the counter wrapped to line 0
  bool retrace_began = false;   // this line starts the vertical retrace
};
inline LineStep next_line(const VerticalTiming& vt, const VerticalState& s) {
  LineStep step;
  int line = s.line + 1;
  if (line >= vt.lines_per_frame) {
    line = 0;
    step.new_frame = true;
  }
  VerticalState n{line, s.retrace, s.blank};
  if (line == vt.retrace_start) {
    step.retrace_began = true;
    n.retrace = true;
  } else if (n.retrace && (line & 0x0F) == vt.retrace_end) {
    n.retrace = false;
  }
  if (line == vt.blank_start) {
    n.blank = true;
  } else if (n.blank && (line & 0xFF) == vt.blank_end) {
    n.blank = false;
  }
  step.state = n;
  return step;
}

// How many lines after `s` the next line comes on which the vertical state or
// the display period may change (at least 1); the lines in between look like `s`.
int lines_to_next_change(const VerticalTiming& vt, const VerticalState& s);

// Line lengths in whole picoseconds with the fraction carried from line to
// line, so a run of lines never drifts from the exact dot-clock time.
class LineClock {
 public:
  // The length of the next line, carrying the fraction on.
  Picos next_period(const HorizontalTiming& h) {
    retune(h);
    Picos period = base_;
    remainder_ += step_;
    if (remainder_ >= hz_) {
      remainder_ -= hz_;
      ++period;
    }
    return period;
  }
  // Moves on over the next k lines at once, as k calls of next_period()
  // would; their length together.
  Picos advance(const HorizontalTiming& h, std::uint64_t k) {
    retune(h);
    std::uint64_t carried = remainder_ + k * step_;
    remainder_ = carried % hz_;
    return k * base_ + carried / hz_;
  }
  // The length of the next k lines together, as next_period() would give them.
  Picos peek_duration(const HorizontalTiming& h, std::uint64_t k) const {
    LineClock c = *this;
    c.retune(h);
    return k * c.base_ + (c.remainder_ + k * c.step_) / c.hz_;
  }

 private:
  void retune(const HorizontalTiming& h) {
    std::uint64_t numerator = h.dots_per_line() * kPicosPerSecond;
    if (h.dot_hz == hz_ && numerator == numerator_) return;
    if (h.dot_hz != hz_) remainder_ = 0;  // a new clock: the old fraction means nothing
    hz_ = h.dot_hz;
    numerator_ = numerator;
    base_ = numerator / hz_;
    step_ = numerator % hz_;
  }

  std::uint64_t hz_ = 1;
  std::uint64_t numerator_ = 0;
  Picos base_ = 0;
  std::uint64_t step_ = 0;
  std::uint64_t remainder_ = 0;
};

// The exact length of n lines (a frame), rounded down.
Picos lines_duration(const HorizontalTiming& h, std::uint64_t lines);

}  // namespace pc::vga
