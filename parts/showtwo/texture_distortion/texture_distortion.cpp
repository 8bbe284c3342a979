/*
 * Loads a 64 KB picture through DOS calls and plays a fixed sequence of frame loops over it:
 * lines, fade-in, caption, dissolve. Each frame waits for the retrace, which is the only pacing,
 * and then draws straight to video memory. The phases hand on their state: the line offset,
 * caption position and ripple left by one are what the next starts from, so their order and frame
 * counts matter. The dissolve blanks blocks of the texture itself, and the ripple renderer carries
 * the gaps to the screen.
 */
#include "parts/showtwo/texture_distortion/texture_distortion.h"

#include <cstring>

#include "frame/vga/copies.h"
#include "frame/vga/dac.h"
#include "frame/vga/ports.h"
#include "frame/vga/retrace.h"
#include "parts/showtwo/texture_distortion/part_data.h"
#include "platform/dos/dos_requests.h"

namespace texture_distortion {

namespace {

const frame::vga::PartCopies& kVga = frame::vga::copies::texture_distortion;
namespace port = frame::vga::port;

namespace dos = pc::dos_requests;
constexpr std::uint16_t kNameOffset = 0;
// The file name and its terminating zero take 11 bytes, so the message can start at 12.
constexpr std::uint16_t kMessageOffset = 12;
constexpr std::uint16_t kBlackUploadBytes = 762;  // colours 0..253
constexpr std::uint16_t kScreenDwords = 16000;
constexpr std::uint16_t kScreenWidth = 320;
constexpr std::uint16_t kBlockCounterStep = 0x4000;  // a quarter block a frame

// The DAC expects the index first, then red, green and blue in that order, each from 0 to 63.
void set_colour(pc::Machine& m, std::uint8_t colour, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  m.out8(port::kDacWriteIndex, colour);
  m.out8(port::kDacData, r);
  m.out8(port::kDacData, g);
  m.out8(port::kDacData, b);
}

}  // namespace

// DOS prints up to the dollar sign that ends the message, which is why the string is copied
// without a terminating zero.
void TextureDistortion::print_failure() { dos::print(m_, pc::FarPtr{kMessageOffset, data_}); }

bool TextureDistortion::load_texture() {
  data_ = pc_.dos.reserve_image(2);
  std::memcpy(m_.ram(data_, kNameOffset), kTextureFile, std::strlen(kTextureFile) + 1);
  std::memcpy(m_.ram(data_, kMessageOffset), kFailureMessage, std::strlen(kFailureMessage));

  // 0x1000 paragraphs of 16 bytes are 65,536 bytes, exactly one segment and one 256 x 256 picture.
  // DOS reports failure in the carry flag.
  pc::Regs r = dos::allocate(m_, kTextureParagraphs);
  if (r.carry()) {
    print_failure();
    return false;
  }
  // Stored before the file is opened, so that free_texture can release the block even when a later
  // step fails.
  s_.texture_segment = r.ax();

  r = dos::open(m_, pc::FarPtr{kNameOffset, data_});
  if (r.carry()) {
    print_failure();
    return false;
  }
  const std::uint16_t handle = r.ax();
  // One read moves at most FFFFh bytes: the last byte comes by itself.
  bool read = true;
  for (const auto& [offset, count] : {std::pair<std::uint16_t, std::uint16_t>{0, 0xFFFF}, {0xFFFF, 1}}) {
    if (dos::read(m_, handle, count, pc::FarPtr{offset, s_.texture_segment}).carry()) {
      read = false;
      break;
    }
  }
  // The file is closed even after a failed read, so that no handle is left open.
  const bool closed = !dos::close(m_, handle).carry();
  if (!read || !closed) {
    print_failure();
    return false;
  }
  return true;
}

void TextureDistortion::prepare_screen() {
  m_.fill32(port::kVideoSegment, 0, 0, kScreenDwords);
  // 762 bytes are 254 colours of three bytes; the last two colours are set by hand below and do
  // not enter the working palette.
  frame::vga::set_dac_block(m_, *kVga.set_dac_block, s_.working_palette, 0, kBlackUploadBytes);
  set_colour(m_, 255, 30, 0, 30);  // the frame lines' purple
  set_colour(m_, 254, 0, 0, 30);   // the caption's dark blue
}

// One pixel of each line is added per call: the left one at column 31 grows down from row 0, the
// right one at column 288 grows up from row 199. After 200 calls both are complete.
void TextureDistortion::draw_frame_lines() {
  const std::uint16_t o = s_.line_offset;
  m_.write8(port::kVideoSegment, static_cast<std::uint16_t>(o + 31), s_.line_colour);
  m_.write8(port::kVideoSegment, static_cast<std::uint16_t>(199 * kScreenWidth + 288 - o), s_.line_colour);
  s_.line_offset = static_cast<std::uint16_t>(o + kScreenWidth);
}

void TextureDistortion::draw_caption() {
  const int x = s_.caption_x;
  if (x <= kCaptionHidden) return;
  // Columns left of the screen are skipped: at x = -5 the copy starts at strip column 5 and puts 7
  // pixels at screen column 0. Without this they would land at the end of the row above.
  const int first_column = x < 0 ? -x : 0;
  for (int row = 0; row < kCaptionHeight; ++row) {
    const auto line = static_cast<std::uint16_t>((kCaptionTop + row) * kScreenWidth);
    m_.write8_run(port::kVideoSegment, static_cast<std::uint16_t>(line + x + first_column),
                  &caption_strip[static_cast<std::size_t>(row * kCaptionWidth + first_column)],
                  static_cast<std::uint32_t>(kCaptionWidth - first_column));
  }
}

void TextureDistortion::clear_texture_block(std::uint8_t block) {
  // Blocks are numbered eight to a row, and 32 texture rows are 0x2000 bytes. Block 37 is column 5
  // of row 4, so it starts at 160 + 0x8000 = 0x80A0.
  std::uint16_t offset = static_cast<std::uint16_t>(32 * (block % 8) + 0x2000 * (block / 8));
  for (int row = 0; row < 32; ++row) {
    for (int dword = 0; dword < 8; ++dword)
      m_.write32(s_.texture_segment, static_cast<std::uint16_t>(offset + 4 * dword), 0);
    offset = static_cast<std::uint16_t>(offset + 256);
  }
}

void TextureDistortion::run_line_frame() {
  frame::vga::wait_retrace_start(m_);
  draw_frame_lines();
}

void TextureDistortion::run_fade_frame() {
  frame::vga::wait_retrace_start(m_);
  frame::vga::fade_in_step(m_, *kVga.fade_in, s_.working_palette, target_palette);
  render_texture(m_, s_.ripple, s_.texture_segment);
}

void TextureDistortion::run_caption_frame() {
  frame::vga::wait_retrace_start(m_);
  // The caption slides in from -12 to 19 in 31 frames, then stands with its last column at 30,
  // just left of the frame line.
  if (s_.caption_x != kCaptionStand) ++s_.caption_x;
  draw_caption();
  render_texture(m_, s_.ripple, s_.texture_segment);
}

// Rewinds the line drawing and makes it black, so that draw_frame_lines now erases the lines along
// the path on which it drew them.
void TextureDistortion::start_dissolve() {
  s_.line_colour = 0;
  s_.line_offset = 0;
}

void TextureDistortion::run_dissolve_frame(int n) {
  frame::vga::wait_retrace_start(m_);
  const std::uint16_t i = s_.block_counter;
  // The carry out of the 16-bit fraction comes every fourth frame, so each block is cleared four
  // times over and 256 frames get through all 64.
  const std::uint32_t sum = std::uint32_t{s_.block_fraction} + kBlockCounterStep;
  s_.block_fraction = static_cast<std::uint16_t>(sum);
  s_.block_counter = static_cast<std::uint16_t>(s_.block_counter + (sum >> 16));
  clear_texture_block(block_order[i % block_order.size()]);
  render_texture(m_, s_.ripple, s_.texture_segment);
  draw_caption();
  // The last 200 frames erase the lines, one pixel of each a frame. The last 31 take the caption
  // from 19 back to -12.
  if (n <= kLineFrames) {
    draw_frame_lines();
    if (n < 32) --s_.caption_x;
  }
}

void TextureDistortion::free_texture() {
  // Runs after a failed load too; segment 0 means that the allocation itself failed and there is
  // nothing to release.
  if (s_.texture_segment == 0) return;
  dos::free(m_, s_.texture_segment);
}

void TextureDistortion::run() {
  if (load_texture()) {
    prepare_screen();
    for (int f = 0; f < kLineFrames; ++f) run_line_frame();
    for (int f = 0; f < kFadeFrames; ++f) run_fade_frame();
    for (int f = 0; f < kCaptionFrames; ++f) run_caption_frame();
    start_dissolve();
    for (int n = kDissolveFrames; n >= 1; --n) run_dissolve_frame(n);
  }
  free_texture();
}

}  // namespace texture_distortion

void run_texture_distortion(pc::Pc& pc) { texture_distortion::TextureDistortion(pc).run(); }
