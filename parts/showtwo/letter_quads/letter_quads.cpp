#include "parts/showtwo/letter_quads/letter_quads.h"

#include <cstring>

#include "frame/vga/copies.h"
#include "frame/vga/dac.h"
#include "frame/vga/modes.h"
#include "frame/vga/ports.h"
#include "frame/vga/retrace.h"
#include "parts/showtwo/letter_quads/quad_spans.h"
#include "parts/showtwo/letter_quads/quads_palette.h"
#include "platform/dos/dos_requests.h"

namespace letter_quads {

namespace {

const frame::vga::PartCopies& kVga = frame::vga::copies::letter_quads;
namespace dos = pc::dos_requests;
constexpr std::uint16_t kVideo = frame::vga::port::kVideoSegment;

}  // namespace

bool LetterQuads::load_picture() {
  pc::Regs r = dos::allocate(m_, kPictureParagraphs);
  if (r.carry()) return false;  // an error code is no segment
  s_.picture_segment = r.ax();
  // What the file does not supply (missing, unreadable or short) stays colour
  // 0: the letters then turn over a plain ground.
  std::memset(m_.ram(s_.picture_segment, 0), 0, kPictureBytes);

  // The file name lies in the part's own data in the program image.
  const std::uint16_t data = pc_.dos.reserve_image(1);
  std::memcpy(m_.ram(data, 0), kPictureFile, std::strlen(kPictureFile) + 1);
  r = dos::open(m_, pc::FarPtr{0, data});
  if (r.carry()) return true;
  const std::uint16_t handle = r.ax();
  dos::read(m_, handle, kPictureBytes, pc::FarPtr{0, s_.picture_segment});
  dos::close(m_, handle);
  return true;
}

void LetterQuads::show_picture() {
  const std::uint8_t* src = m_.ram(s_.picture_segment, 0);
  for (std::uint16_t o = 0; o < kPictureBytes; o = static_cast<std::uint16_t>(o + 4)) {
    std::uint32_t v;
    std::memcpy(&v, src + o, 4);
    m_.write32(kVideo, o, v);
  }
}

void LetterQuads::set_up() {
  frame::vga::set_bios_mode(m_, kVga.set_bios_mode->mode);
  s_.target_palette = stored_target_palette();
  make_grey_half(s_.target_palette);
  frame::vga::set_dac_block(m_, *kVga.set_dac_block, s_.working_palette);
  show_picture();
}

void LetterQuads::fade_in() {
  for (int f = 0; f < kFadeFrames; ++f) {
    frame::vga::wait_retrace_start(m_);
    frame::vga::fade_in_step(m_, *kVga.fade_in, s_.working_palette, s_.target_palette);
  }
  init_letter_quads(s_.scene);
}

void LetterQuads::run_letter_frame() {
  frame::vga::wait_retrace_start(m_);
  update_quad_angles(s_.scene);
  for (QuadObject& q : s_.scene.quads) step_quad(m_, s_.scene, q);
  --s_.scene.centre_x;
}

void LetterQuads::fade_out() {
  for (int f = 0; f < kFadeFrames; ++f) {
    frame::vga::wait_retrace_start(m_);
    frame::vga::fade_out_step(m_, *kVga.fade_out, s_.working_palette);
  }
}

void LetterQuads::release() {
  dos::free(m_, s_.picture_segment);
  s_.picture_segment = 0;
}

void LetterQuads::leave_black_mode_13h() {
  frame::vga::set_bios_mode(m_, kVga.set_bios_mode->mode);
  frame::vga::set_dac_block(m_, *kVga.set_dac_block, s_.working_palette);
}

void LetterQuads::run() {
  if (!load_picture()) {
    // No memory for the picture: nothing to show, but the parts after this
    // one still get the mode 13h with a black palette they expect.
    leave_black_mode_13h();
    return;
  }
  set_up();
  fade_in();
  for (int n = 0; n < kLetterFrames; ++n) run_letter_frame();
  fade_out();
  release();
}

}  // namespace letter_quads

void run_letter_quads(pc::Pc& pc) { letter_quads::LetterQuads(pc).run(); }
