/*
 * Runs the cube part from mode set to last frame: stripes wipe in, the palette brightens, both
 * pages get the striped background, and a counted loop draws the cube on alternating pages. The
 * working palette is shared by the flash and both fades, each continuing from the colours the one
 * before left. The frame counter runs down, so the fade-in belongs to its high values and the
 * fade-out to its low ones.
 */
#include "parts/showtwo/wobble_cube/wobble_cube.h"

#include "frame/vga/copies.h"
#include "frame/vga/dac.h"
#include "frame/vga/modes.h"
#include "frame/vga/ports.h"
#include "frame/vga/retrace.h"
#include "parts/showtwo/wobble_cube/tables/wobble_tables.h"

namespace wobble_cube {

namespace {

namespace port = frame::vga::port;
const frame::vga::PartCopies& kVga = frame::vga::copies::wobble_cube;

constexpr std::uint16_t kRowBytes = 80;
constexpr std::uint16_t kTopStripes = 0x0202;     // the first two bytes of every four
constexpr std::uint16_t kBottomStripes = 0x0101;  // the last two
// Stored low byte first, this gives 2, 2, 1, 1 in memory, the same columns as the two wipe
// patterns.
constexpr std::uint32_t kStripePattern = 0x01010202;
constexpr std::uint32_t kBothPagesDwords = 10400;  // 41,600 bytes: rows of both pages

}  // namespace

// The palette goes up after the mode changes because a BIOS mode set loads its own colours. Mask
// 0x0F then makes every byte written cover four pixels, one in each plane.
void WobbleCube::set_up() {
  frame::vga::set_bios_mode(m_, kVga.set_bios_mode->mode);
  frame::vga::set_tweaked_mode(m_, *kVga.set_tweaked_mode);
  s_.working_palette = cube_palette;
  frame::vga::set_dac_block(m_, *kVga.set_dac_block, cube_palette);
  port::set_map_mask(m_, 0x0F);
}

void WobbleCube::wipe_in() {
  // Into page 0, which is on display: four rows of colour 2 stripes a frame
  // from the top, four of colour 1 from the bottom.
  for (int k = 1; k <= kWipeFrames; ++k) {
    // In step k the top stripes fill rows 4(k - 1) to 4k - 1 and the bottom ones the four rows
    // from 240 - 4k: rows 0 to 3 and 236 to 239 at first.
    frame::vga::wait_retrace_start(m_);
    for (int j = 0; j < 80; ++j)
      m_.write16(port::kVideoSegment, static_cast<std::uint16_t>(320 * (k - 1) + 4 * j), kTopStripes);
    for (int j = 0; j < 80; ++j)
      m_.write16(port::kVideoSegment, static_cast<std::uint16_t>(kRowBytes * (240 - 4 * k) + 2 + 4 * j),
                 kBottomStripes);
  }
}

void WobbleCube::flash() {
  for (int k = 0; k < kFlashFrames; ++k) {
    frame::vga::brighten_step(m_, s_.working_palette);
    frame::vga::wait_retrace_start(m_);
  }
}

void WobbleCube::fill_background() { m_.fill32(port::kVideoSegment, 0, kStripePattern, kBothPagesDwords); }

void WobbleCube::run_frame() {
  const std::int16_t n = s_.frame_counter;
  // The page drawn in the previous call is shown first, and drawing then goes to the other one.
  frame::vga::flip_page(m_, *kVga.flip_page, s_.pages);
  frame::vga::wait_retrace_start(m_);
  if (n >= kFadeInFrom) {
    frame::vga::fade_in_step(m_, *kVga.fade_in, s_.working_palette, cube_palette);
  } else if (n < kFadeOutBelow) {
    frame::vga::fade_out_step(m_, *kVga.fade_out, s_.working_palette);
    // Lowers the volume by one on odd counts only, so the music fades at half the frame rate.
    music_.player_add_master_volume(static_cast<std::int16_t>(-(n & 1)));
  }
  // The box must be filled before the cube is drawn, or it would paint over it.
  frame::vga::fill_draw_box(m_, *kVga.fill_draw_box, s_.pages.draw_segment, 0);
  draw_wobble_cube(m_, s_.pages.draw_segment, s_.cube, edges_);
  --s_.frame_counter;
}

void WobbleCube::run() {
  set_up();
  wipe_in();
  flash();
  fill_background();
  while (s_.frame_counter > 0) run_frame();
}

}  // namespace wobble_cube

void run_wobble_cube(pc::Pc& pc, player::Player& music) { wobble_cube::WobbleCube(pc.machine, music).run(); }
