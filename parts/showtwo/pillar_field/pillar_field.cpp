/*
 * Runs the title and the pillars on one mode 13h screen. The title is drawn under a black palette,
 * faded in and moved down a row per frame, while row 0, drawn once at the start of the slide, is
 * copied into the rows it leaves. The loop then redraws the pillars with the display held on row
 * 0. The steps share the working palette and the pillar state, so they must run in order.
 */
#include "parts/showtwo/pillar_field/pillar_field.h"

#include <algorithm>
#include <cstring>

#include "assets/pillar_title/pillar_title.h"
#include "frame/vga/copies.h"
#include "frame/vga/dac.h"
#include "frame/vga/ports.h"
#include "frame/vga/retrace.h"
#include "parts/showtwo/pillar_field/pillar_palette.h"

namespace pillar_field {

namespace {

const frame::vga::PartCopies& kVga = frame::vga::copies::pillar_field;

constexpr std::uint16_t kVideo = frame::vga::port::kVideoSegment;
constexpr std::uint16_t kRowBytes = 320;
constexpr std::uint16_t kRowDwords = kRowBytes / 4;
constexpr std::uint16_t kScreenEnd = 0xFA00;  // row 200
constexpr std::uint16_t kOffsetZero = frame::vga::port::pair(0x13, 0x00);  // CRTC Offset := 0

// Built on the first call and kept, so later frames only copy it.
const assets::pillar_title::TitlePicture& title_picture() {
  static const assets::pillar_title::TitlePicture picture = assets::pillar_title::make_title_picture();
  return picture;
}

}  // namespace

void PillarField::draw_title() {
  // At title row 170 only 30 rows are copied; at 200, the slide's last position, none are.
  const int rows = std::min(kTitleRows, 200 - static_cast<int>(s_.title_row));
  const std::uint8_t* src = title_picture().data();
  std::uint16_t dst = s_.title_offset;
  for (int r = 0; r < rows; ++r) {
    for (std::uint16_t i = 0; i < kRowDwords; ++i) {
      std::uint32_t v;
      std::memcpy(&v, src + 4 * i, 4);
      m_.write32(kVideo, static_cast<std::uint16_t>(dst + 4 * i), v);
    }
    src += kRowBytes;
    dst = static_cast<std::uint16_t>(dst + kRowBytes);
  }
}

// The pillars advance after drawing, so a frame shows the positions left by the one before.
void PillarField::pillar_frame(std::uint16_t counter) {
  update_sway(s_.pillars, counter);
  project_pillar_points(s_.pillars);
  draw_pillar_row(m_, s_.pillars);
  advance_pillars(s_.pillars);
}

void PillarField::start() {
  frame::vga::set_dac_block(m_, *kVga.set_dac_block, s_.working_palette, 0, 768);
  draw_title();
}

void PillarField::fade_in() {
  for (int f = 0; f < kFadeInFrames; ++f) {
    frame::vga::wait_retrace_start(m_);
    frame::vga::fade_in_step(m_, *kVga.fade_in, s_.working_palette, pillar_palette());
  }
}

void PillarField::slide_title_down() {
  for (int j = 1; j <= kSlideFrames; ++j) {
    frame::vga::wait_retrace_start(m_);
    if (j == 1) pillar_frame(kSlidePillarCounter);
    ++s_.title_row;
    s_.title_offset = static_cast<std::uint16_t>(s_.title_offset + kRowBytes);
    // The title is redrawn one row lower first; its old top row is still on screen until the copy
    // below replaces it.
    draw_title();
    // Row 0 into the row the title has just left.
    const auto left_row = static_cast<std::uint16_t>(s_.title_offset - kRowBytes);
    if (left_row == kScreenEnd) continue;
    for (std::uint16_t i = 0; i < kRowDwords; ++i)
      m_.write32(kVideo, static_cast<std::uint16_t>(left_row + 4 * i), m_.read32(kVideo, 4 * i));
  }
}

void PillarField::run_loop_frame(std::uint16_t counter) {
  // The palette step and the register write follow the start of the retrace, while no picture is
  // being drawn.
  frame::vga::wait_while_no_retrace(m_);  // the retrace has begun (at once if it is on)
  if (counter < kFadeOutBelow) frame::vga::fade_out_step(m_, *kVga.fade_out, s_.working_palette);
  // With an offset of 0 the display's row address does not advance, so each scan line shows row 0
  // again.
  m_.out16(frame::vga::port::kCrtc, kOffsetZero);
  pillar_frame(counter);
  // Without this wait, a short frame could end in the same retrace and the next would start at
  // once, running two frames in one refresh.
  frame::vga::wait_while_retrace(m_);  // and ended
}

void PillarField::run_pillar_loop() {
  // Counts down to 1, so the last 127 frames each take a fade step.
  for (std::uint16_t counter = kLoopFrames; counter > 0; --counter) run_loop_frame(counter);
}

void PillarField::run() {
  start();
  fade_in();
  slide_title_down();
  run_pillar_loop();
}

}  // namespace pillar_field

// A new object per call starts the title at row 1 with a black working palette.
void run_pillar_field(pc::Pc& pc) { pillar_field::PillarField(pc.machine).run(); }
