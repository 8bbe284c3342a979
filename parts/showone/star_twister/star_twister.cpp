/*
 * Runs the part frame by frame: flip the page, wait for retrace, erase what the draw page still
 * holds of the star and balls, draw bar, balls and star, then move the star's motion on. The
 * state, with an erase list for each page, persists between frames. A counter falling from 1050
 * decides when scrolling and fading run.
 */
#include "parts/showone/star_twister/star_twister.h"

#include "frame/vga/copies.h"
#include "frame/vga/dac.h"
#include "frame/vga/modes.h"
#include "frame/vga/ports.h"
#include "frame/vga/retrace.h"
#include "parts/showone/star_twister/tables/palette.h"

namespace star_twister {

namespace {

const frame::vga::PartCopies& kVga = frame::vga::copies::star_twister;

constexpr std::int16_t kScrollFrom = 180;  // counter values 180 to 1: frames 871 to 1050
constexpr std::int16_t kFadeOutBelow = 64; // counter values 63 to 1: frames 988 to 1050
constexpr std::int16_t kFadeInAbove = 986; // counter values 1050 to 987: frames 1 to 64
// One 80-byte row a frame, 14400 bytes over the 180 frames.
constexpr std::uint16_t kScrollStep = 80;
// 16000 dwords are 64000 bytes, or two pages of 0x7D00.
constexpr std::uint32_t kBothPagesDwords = 0x3E80;

}  // namespace

void StarTwister::set_up() {
  frame::vga::set_bios_mode(m_, kVga.set_bios_mode->mode);
  frame::vga::set_tweaked_mode(m_, *kVga.set_tweaked_mode);
  m_.out8(frame::vga::port::kPelMask, 0xFF);
  frame::vga::set_dac_block(m_, *kVga.set_dac_block, target_palette, 0, 768);
  // The tweak left the map mask at 0Fh: both pages to colour 0 in every plane.
  m_.fill32(frame::vga::port::kVideoSegment, 0, 0, kBothPagesDwords);
}

flat_triangle::EraseSpanList& StarTwister::draw_page_list() {
  return s_.erase_lists[s_.pages.draw_erase_selector ? 1 : 0];
}

void StarTwister::run_frame() {
  const std::int16_t n = s_.frame_counter;
  frame::vga::flip_page(m_, *kVga.flip_page, s_.pages);
  frame::vga::wait_retrace_start(m_);
  const StarPoints points = project_star(s_.star);
  // Segment and list are both taken after the flip, so they belong to the same page.
  const std::uint16_t page = s_.pages.draw_segment;
  flat_triangle::EraseSpanList& list = draw_page_list();
  // Must come before the star is drawn, because the new records are written into this same list
  // from position 0.
  erase_star_spans(m_, page, list);
  erase_balls(m_, page, s_.balls);
  draw_twister(m_, page, s_.twister);
  draw_balls(m_, page, s_.balls);
  std::size_t position = 0;
  for (std::size_t k = 0; k < 5; ++k) {
    // The five triangles share edges_, so each has to be filled before the next is set up.
    const flat_triangle::SortedTriangle t =
        flat_triangle::setup_triangle_edges(points[3 * k], points[3 * k + 1], points[3 * k + 2], edges_);
    position = fill_triangle_spans_recorded(m_, page, t, edges_, list, position, kStarColour);
  }
  list.end_at(position);
  advance_star_motion(s_.star);
  if (n <= kScrollFrom) s_.pages.scroll = static_cast<std::uint16_t>(s_.pages.scroll + kScrollStep);
  if (n < kFadeOutBelow) frame::vga::fade_out_step(m_, *kVga.fade_out, s_.working_palette);
  if (n > kFadeInAbove) frame::vga::fade_in_step(m_, *kVga.fade_in, s_.working_palette, target_palette);
  --s_.frame_counter;
}

void StarTwister::run() {
  set_up();
  while (s_.frame_counter > 0) run_frame();
}

}  // namespace star_twister

void run_star_twister(pc::Pc& pc) { star_twister::StarTwister(pc.machine).run(); }
