#include "parts/showone/maze_walk/maze_walk.h"

#include <cstring>

#include "frame/vga/copies.h"
#include "frame/vga/dac.h"
#include "frame/vga/modes.h"
#include "frame/vga/ports.h"
#include "frame/vga/retrace.h"
#include "parts/showone/maze_walk/tables/maze_palette.h"
#include "platform/dos/dos_requests.h"

namespace maze_walk {

namespace {

const frame::vga::PartCopies& kVga = frame::vga::copies::maze_walk;
namespace dos = pc::dos_requests;

// Texel values of the plain walls drawn when the texture file cannot be
// read: one ramp colour per texture, so that the walls still show.
constexpr std::uint8_t kPlainTexels[5] = {2, 9, 4, 12, 6};

}  // namespace

void MazeWalk::fill_plain_walls() {
  std::uint8_t* block = m_.ram(s_.texture_segment, 0);
  for (int t = 0; t < 5; ++t) std::memset(block + t * kTextureBytes, kPlainTexels[t], kTextureBytes);
}

void MazeWalk::load_textures() {
  // The file name lies in the part's own data in the program image.
  const std::uint16_t data = pc_.dos.reserve_image(1);
  std::memcpy(m_.ram(data, 0), kTextureFile, std::strlen(kTextureFile) + 1);

  pc::Regs r = dos::open(m_, pc::FarPtr{0, data});
  if (r.carry()) {  // no file: plain walls rather than reading from an error code
    fill_plain_walls();
    return;
  }
  const std::uint16_t handle = r.ax();
  r = dos::read(m_, handle, kTextureFileBytes, pc::FarPtr{0, s_.texture_segment});
  // A short file leaves the rest of the block as DOS handed it over.
  s_.has_textures = !r.carry();
  if (!s_.has_textures) fill_plain_walls();
  dos::close(m_, handle);
}

bool MazeWalk::set_up() {
  const pc::Regs r = dos::allocate(m_, kTextureParagraphs);
  if (r.carry()) return false;  // an error code is no segment: no walk
  s_.texture_segment = r.ax();
  load_textures();

  s_.working_palette = maze_palette;
  frame::vga::set_overscan_colour(m_, *kVga.set_overscan_colour);
  frame::vga::wait_retrace_start(m_);
  frame::vga::port::set_map_mask(m_, 0x0F);
  m_.fill32(frame::vga::port::kVideoSegment, 0, 0, kStartClearBytes / 4);
  // No fade-in: the maze is shown at full brightness from its first frame.
  frame::vga::set_dac_block(m_, *kVga.set_dac_block, maze_palette);
  return true;
}

void MazeWalk::run_frame(int n) {
  if (s_.column_limit < 256) ++s_.column_limit;
  frame::vga::wait_retrace_start(m_);
  frame::vga::clear_draw_page(m_, *kVga.clear_draw_page, frame::vga::port::kVideoSegment, s_.pages.display);
  const CameraRecord record = camera_record(static_cast<std::size_t>(n - 1));
  s_.camera = {record.x, record.y, record.heading};
  render_columns(m_, s_.camera, s_.column_limit, s_.pages.display, s_.texture_segment);
  frame::vga::flip_page(m_, *kVga.flip_page, s_.pages);
  ++s_.path_position;
  if (n >= kFadeFrom) {
    music_.player_add_master_volume(-1);
    frame::vga::fade_out_step(m_, *kVga.fade_out, s_.working_palette);
  }
}

void MazeWalk::finish() {
  dos::free(m_, s_.texture_segment);
}

void MazeWalk::run() {
  if (!set_up()) return;
  for (int n = 1; n <= kFrames; ++n) run_frame(n);
  finish();
}

}  // namespace maze_walk

void run_maze_walk(pc::Pc& pc, player::Player& music) { maze_walk::MazeWalk(pc, music).run(); }
