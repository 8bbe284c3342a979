// The beam: caught up with the clock on demand, line by line where lines are
// drawn and in long strides where they are not; the vertical intervals, the
// start-address latch, the one event (a frame due to the sink) and the input
// status bits with their prediction for polling waits.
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

void Vga::set_frame_sink(FrameSink* sink) {
  // The lines up to now belong to the sink that was there while they were scanned.
  catch_up(machine_.now());
  sink_ = sink;
  plan_ahead();
}

void Vga::run_event(Picos now) {
  if (!powered_on_) start_line(0);
  catch_up(now);
  plan_ahead();
}

void Vga::run_beam_to(Picos t) {
  while (line_end_ <= t) {
    if (!drawing_lines() || !pixels_) skip_quiet_lines(t);
    start_line(line_end_);
  }
  plan_ahead();
}

// With no line to draw, the lines up to the next one on which something may
// happen (a change of the vertical state, the retrace start, a new frame, the
// end of a frame that goes to the sink without its pixels) only pass: the
// beam moves over as many of them as lie before t at once.
void Vga::skip_quiet_lines(Picos t) {
  vga::VerticalTiming vt = vertical_timing();
  int quiet = vga::lines_to_next_change(vt, beam_) - 1;  // lines that look like the current one
  // The frame goes out as its last visible line ends: that line is stepped onto.
  if (drawing_lines()) quiet = std::min(quiet, frame_lines_ - beam_.line - 1);
  if (quiet <= 0) return;
  vga::HorizontalTiming ht = horizontal_timing();
  // The last of them that starts at or before t: line k ahead starts at
  // line_end_ + peek_duration(k - 1).
  std::uint64_t lo = 0, hi = static_cast<std::uint64_t>(quiet);
  while (lo < hi) {
    std::uint64_t mid = (lo + hi + 1) / 2;
    if (line_end_ + line_clock_.peek_duration(ht, mid - 1) <= t) lo = mid;
    else hi = mid - 1;
  }
  if (lo < 2) return;  // nothing to gain over a single step
  // Over lines ahead 1 .. lo - 1 whole; the line lo ahead is started by the caller.
  line_end_ += line_clock_.advance(ht, lo - 1);
  beam_.line += static_cast<int>(lo - 1);
}

void Vga::plan_ahead() {
  Picos event = kNever;
  Picos horizon = kNever;
  if (!powered_on_) {
    event = 0;
  } else if (sink_ || drawing_lines()) {
    // The counter wraps to line 0 once it passes the last line of the frame.
    int to_wrap = std::max(1, vertical_timing().lines_per_frame - beam_.line);
    Picos wrap = start_of_line(beam_.line + to_wrap);
    if (drawing_lines()) {
      // The frame goes to the sink as the line after its last visible one begins.
      int to_done = frame_lines_ - beam_.line;
      event = to_done < to_wrap ? start_of_line(frame_lines_) : wrap;
      horizon = pixels_ ? line_end_ : event;  // without pixels, stores wait for nothing
    } else {
      event = wrap;  // the next frame begins, to be drawn for the sink
      horizon = wrap;
    }
  }
  set_store_horizon(horizon);  // the first line start not caught up with that draws
  if (event != event_time_) {
    event_time_ = event;
    machine_.reschedule();
  }
}

Picos Vga::start_of_line(int target) {
  std::uint64_t ahead = static_cast<std::uint64_t>(target - beam_.line - 1);  // whole lines after this one
  if (ahead == 0) return line_end_;
  // Each line's length carries the clock's fraction on exactly, so where a
  // line of the frame starts stays put as the beam moves towards it, until
  // the timing changes.
  for (const LineStartCache& c : line_start_cache_)
    if (c.frame == frame_.number && c.line == target && c.timing == timing_generation_) return c.at;
  LineStartCache& c = line_start_cache_[line_start_cache_next_];
  line_start_cache_next_ ^= 1;
  c = {frame_.number, target, timing_generation_, line_end_ + line_clock_.peek_duration(horizontal_timing(), ahead)};
  return c.at;
}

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
  // Field by field: a copy of the whole state would read back the bytes just
  // written apart, which stalls the store forwarding on every line.
  beam_.line = step.state.line;
  beam_.retrace = step.state.retrace;
  beam_.blank = step.state.blank;
  new_frame = new_frame || step.new_frame;
  // The start address is taken at the start of the vertical retrace; the
  // frame after it is scanned from there.
  if (step.retrace_began) latched_start_ = crtc_.start_address();

  vga::HorizontalTiming ht = horizontal_timing();
  Picos period = line_clock_.next_period(ht);
  line_start_ = at;
  line_end_ = at + period;
  // Lines come in one or two lengths: the display end's place in them is kept.
  auto& cache = display_end_cache_;
  if (ht.display_chars != cache.display_chars || ht.total_chars != cache.total_chars) {
    cache.display_chars = ht.display_chars;
    cache.total_chars = ht.total_chars;
    cache.period[0] = cache.period[1] = 0;  // no line is 0 long
  }
  Picos offset;
  if (period == cache.period[0]) {
    offset = cache.offset[0];
  } else if (period == cache.period[1]) {
    offset = cache.offset[1];
  } else {
    offset = display_end_in(0, period, ht);
    cache.period[cache.next] = period;
    cache.offset[cache.next] = offset;
    cache.next ^= 1;
  }
  display_end_time_ = at + offset;

  if (new_frame) begin_frame(at);
  if (pixels_ && !frame_done_ && beam_.line < frame_lines_) draw_line(beam_.line);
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
