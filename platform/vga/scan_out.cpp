// Scan-out: frames, the row counters and the drawing of one line from the
// registers and planes as they are when the beam reaches it.
#include <algorithm>
#include <array>

#include "platform/vga/vga.h"

namespace pc {

namespace {

inline void put_rgb(std::uint8_t* out, std::uint32_t rgb) {
  out[0] = static_cast<std::uint8_t>(rgb);
  out[1] = static_cast<std::uint8_t>(rgb >> 8);
  out[2] = static_cast<std::uint8_t>(rgb >> 16);
}

// Pixels a character clock produces: text uses the character width, planar
// graphics eight pixels per fetch, 256-colour graphics four (two dots each).
int pixels_per_char(const vga::AttributeController& attr, const vga::GraphicsController& gc,
                    const vga::HorizontalTiming& ht) {
  if (!attr.graphics()) return ht.dots_per_char;
  return gc.shift_256() ? 4 : 8;
}

// A plane byte spread over eight nibbles: bit 7 (the leftmost pixel) into
// bit 0 of nibble 0, bit 6 into bit 0 of nibble 1, and so on.
constexpr std::array<std::uint32_t, 256> kSpreadBits = [] {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t b = 0; b < 256; ++b)
    for (std::uint32_t i = 0; i < 8; ++i) t[b] |= ((b >> (7 - i)) & 1u) << (4 * i);
  return t;
}();

// Offset of text font map n (sequencer 03h) in plane 2.
constexpr std::uint32_t kFontMapBase[8] = {0x0000, 0x4000, 0x8000, 0xC000, 0x2000, 0x6000, 0xA000, 0xE000};

}  // namespace

void Vga::begin_frame(Picos at) {
  if (drawing_ && !frame_done_) emit_frame();  // the frame ended before its visible lines did
  vga::HorizontalTiming ht = horizontal_timing();
  vga::VerticalTiming vt = vertical_timing();
  ++frame_.number;
  frame_.display_time = at;
  frame_.frame_period = vga::lines_duration(ht, static_cast<std::uint64_t>(vt.lines_per_frame));
  frame_.start_address = latched_start_;
  row_address_ = latched_start_;
  row_scan_ = crtc_.preset_row_scan();
  repeat_phase_ = false;
  last_line_.valid = false;

  drawing_ = sink_ != nullptr;
  frame_done_ = false;
  frame_lines_ = vt.visible_lines();
  if (!drawing_) return;
  int chars = std::min(ht.display_chars, ht.total_chars);
  frame_.width = chars * pixels_per_char(attr_, gc_, ht);
  frame_.height = frame_lines_;
  frame_.rgb.resize(static_cast<std::size_t>(frame_.width) * frame_.height * 3);
  if (frame_lines_ == 0) emit_frame();
}

void Vga::end_of_line() {
  int line = beam_.line;
  if (line == crtc_.line_compare()) {
    // The line compare line shows normally; the next one starts at address 0.
    row_address_ = 0;
    row_scan_ = 0;
    repeat_phase_ = false;
  } else if (crtc_.double_scan() && !repeat_phase_) {
    repeat_phase_ = true;
  } else {
    repeat_phase_ = false;
    if (row_scan_ == crtc_.max_scan_line()) {
      row_scan_ = 0;
      row_address_ = static_cast<std::uint16_t>(row_address_ + 2 * crtc_.offset());
    } else {
      row_scan_ = (row_scan_ + 1) & 0x1F;
    }
  }
  if (drawing_ && !frame_done_ && line == frame_lines_ - 1) emit_frame();
}

void Vga::emit_frame() {
  frame_done_ = true;
  std::uint32_t border = dac_.rgb_of_entry(attr_.overscan());
  frame_.border[0] = static_cast<std::uint8_t>(border);
  frame_.border[1] = static_cast<std::uint8_t>(border >> 8);
  frame_.border[2] = static_cast<std::uint8_t>(border >> 16);
  ++frames_emitted_;
  if (sink_) sink_->on_frame(frame_);
}

std::uint32_t Vga::memory_address(std::uint32_t counter) const {
  counter &= 0xFFFF;
  if (crtc_.doubleword_mode()) return (counter << 2) & 0xFFFF;
  if (!crtc_.byte_mode()) {
    // Word mode: the counter doubled, bit 13 or 15 into bit 0.
    std::uint32_t low = (counter >> (crtc_.address_wrap_bit15() ? 15 : 13)) & 1;
    return ((counter << 1) | low) & 0xFFFF;
  }
  return counter;
}

void Vga::fill_line(std::uint8_t* out, int pixels, std::uint32_t rgb) {
  for (int x = 0; x < pixels; ++x) put_rgb(out + 3 * x, rgb);
}

void Vga::draw_line(int y) {
  int width = frame_.width;
  std::uint8_t* out = frame_.rgb.data() + static_cast<std::size_t>(y) * width * 3;
  if (beam_.blank || seq_.screen_off()) {
    fill_line(out, width, 0);
    last_line_.valid = false;
    return;
  }
  if (!attr_.palette_source) {  // the CPU owns the palette: only the overscan colour shows
    fill_line(out, width, dac_.rgb_of_entry(attr_.overscan()));
    last_line_.valid = false;
    return;
  }
  vga::HorizontalTiming ht = horizontal_timing();
  int chars = std::min(ht.display_chars, ht.total_chars);
  bool text = !attr_.graphics();
  LineKey key{row_address_, text ? row_scan_ : 0, vram_generation_, register_generation_, true};
  if (y > 0 && last_line_.valid && last_line_.row_address == key.row_address &&
      last_line_.row_scan == key.row_scan && last_line_.vram_generation == key.vram_generation &&
      last_line_.register_generation == key.register_generation) {
    // Nothing that shapes the line has changed since the line above: the same pixels.
    std::memcpy(out, out - static_cast<std::size_t>(width) * 3, static_cast<std::size_t>(width) * 3);
    return;
  }
  last_line_ = key;
  if (text) draw_text(out, width, chars, ht.dots_per_char);
  else if (gc_.shift_256()) draw_256(out, width, chars);
  else draw_planar(out, width, chars);
}

void Vga::draw_256(std::uint8_t* out, int pixels, int chars) {
  const std::uint32_t* lut = dac_.lookup();
  chars = std::min(chars, pixels / 4);
  std::uint32_t counter = row_address_;
  // Four pixels a fetch, written as three 32-bit words of packed RGB.
  auto run = [&](auto address_of) {
    for (int k = 0; k < chars; ++k) {
      std::uint32_t q = load_word(address_of(counter + static_cast<std::uint32_t>(k)));
      std::uint32_t c0 = lut[q & 0xFF], c1 = lut[(q >> 8) & 0xFF], c2 = lut[(q >> 16) & 0xFF], c3 = lut[q >> 24];
      std::uint64_t w01 = (c0 | (std::uint64_t{c1} << 24)) | (std::uint64_t{c2} << 48);
      std::uint32_t w2 = (c2 >> 16) | (c3 << 8);
      std::memcpy(out + 12 * k, &w01, 8);
      std::memcpy(out + 12 * k + 8, &w2, 4);
    }
  };
  if (crtc_.doubleword_mode()) {
    run([](std::uint32_t c) { return (c << 2) & 0xFFFF; });
  } else if (crtc_.byte_mode()) {
    run([](std::uint32_t c) { return c & 0xFFFF; });
  } else {
    run([this](std::uint32_t c) { return memory_address(c); });
  }
  fill_line(out + 12 * chars, pixels - 4 * chars, dac_.rgb_of_entry(attr_.overscan()));
}

void Vga::draw_planar(std::uint8_t* out, int pixels, int chars) {
  std::uint32_t colours[16];
  for (int v = 0; v < 16; ++v) colours[v] = dac_.rgb_of_pixel(attr_.dac_index(v & attr_.plane_enable()));
  chars = std::min(chars, pixels / 8);
  for (int k = 0; k < chars; ++k) {
    std::uint32_t q = load_word(memory_address(row_address_ + static_cast<std::uint32_t>(k)));
    // The eight 4-bit pixels of the fetch, leftmost in the low nibble.
    std::uint32_t n = kSpreadBits[q & 0xFF] | (kSpreadBits[(q >> 8) & 0xFF] << 1) |
                      (kSpreadBits[(q >> 16) & 0xFF] << 2) | (kSpreadBits[q >> 24] << 3);
    // Four pixels at a time as three 32-bit words of packed RGB.
    for (int half = 0; half < 2; ++half, n >>= 16) {
      std::uint32_t c0 = colours[n & 15], c1 = colours[(n >> 4) & 15], c2 = colours[(n >> 8) & 15],
                    c3 = colours[(n >> 12) & 15];
      std::uint64_t w01 = (c0 | (std::uint64_t{c1} << 24)) | (std::uint64_t{c2} << 48);
      std::uint32_t w2 = (c2 >> 16) | (c3 << 8);
      std::memcpy(out, &w01, 8);
      std::memcpy(out + 8, &w2, 4);
      out += 12;
    }
  }
  fill_line(out, pixels - 8 * chars, dac_.rgb_of_entry(attr_.overscan()));
}

void Vga::draw_text(std::uint8_t* out, int pixels, int chars, int dots) {
  std::uint32_t colours[16];
  for (int v = 0; v < 16; ++v) colours[v] = dac_.rgb_of_pixel(attr_.dac_index(v & attr_.plane_enable()));
  chars = std::min(chars, pixels / dots);
  std::uint32_t map_a = kFontMapBase[seq_.char_map_a()];
  std::uint32_t map_b = kFontMapBase[seq_.char_map_b()];
  for (int k = 0; k < chars; ++k) {
    std::uint32_t q = load_word(memory_address(row_address_ + static_cast<std::uint32_t>(k)));
    std::uint32_t ch = q & 0xFF;
    std::uint32_t at = (q >> 8) & 0xFF;
    std::uint32_t font = (at & 0x08) ? map_a : map_b;
    std::uint8_t glyph = plane_byte(2, static_cast<std::uint16_t>(font + ch * 32 + static_cast<std::uint32_t>(row_scan_)));
    std::uint32_t fg = colours[at & 0x0F];
    std::uint32_t bg = colours[attr_.blink() ? (at >> 4) & 7 : at >> 4];
    for (int bit = 7; bit >= 0; --bit) {
      put_rgb(out, (glyph >> bit) & 1 ? fg : bg);
      out += 3;
    }
    if (dots == 9) {  // the ninth dot repeats the eighth for the line-drawing characters
      bool repeat = attr_.line_graphics() && ch >= 0xC0 && ch <= 0xDF && (glyph & 1);
      put_rgb(out, repeat ? fg : bg);
      out += 3;
    }
  }
  fill_line(out, pixels - dots * chars, dac_.rgb_of_entry(attr_.overscan()));
}

}  // namespace pc
