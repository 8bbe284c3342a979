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

// A line's inputs: a kind, then what the pixels are made of.
//   fill:     kind, colour
//   copy:     kind (the line above, unchanged since it was drawn)
//   256:      kind, fetches, tail colour, DAC generation (2 words), the fetched plane words
//   planar:   kind, fetches, tail colour, the 16 colours, the fetched plane words
//   text:     kind, characters, tail colour, dots | line graphics << 8 | blink << 9, the 16 colours,
//             each character's code | attribute << 8 | glyph row << 16
// The tail colour (the border colour past the last fetch) is 0 where the fetches fill the line.
enum LineKind : std::uint32_t { kFill = 1, kCopyOfAbove, k256, kPlanar, kText };
constexpr std::size_t k256Header = 5, kPlanarHeader = 19, kTextHeader = 20;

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
  pixels_ = drawing_ && sink_->wants_pixels();
  frame_done_ = false;
  frame_lines_ = vt.visible_lines();
  if (!drawing_) return;
  int chars = std::min(ht.display_chars, ht.total_chars);
  int width = chars * pixels_per_char(attr_, gc_, ht);
  if (width != frame_.width || frame_lines_ != frame_.height) {
    frame_.width = width;
    frame_.height = frame_lines_;
    frame_.rgb.resize(static_cast<std::size_t>(frame_.width) * frame_.height * 3);
    forget_lines();
  }
  if (frame_lines_ == 0) emit_frame();
}

// The frame buffer's lines lost their places: each holds something new, drawn from nothing known.
void Vga::forget_lines() {
  // A line's inputs are at most a header of kTextHeader words and a word for
  // every four pixels (the fewest pixels a fetch or a character makes).
  input_capacity_ = kTextHeader + static_cast<std::size_t>(frame_.width) / 4;
  kept_inputs_.assign(static_cast<std::size_t>(frame_.height) * input_capacity_, 0);
  kept_lines_.assign(static_cast<std::size_t>(frame_.height), KeptLine{});
  scratch_inputs_.resize(input_capacity_);
  frame_.line_ids.resize(static_cast<std::size_t>(frame_.height));
  for (std::uint64_t& id : frame_.line_ids) id = ++last_content_id_;
  picture_changed_ = true;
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
  if (picture_changed_) {
    frame_.picture_id = ++last_content_id_;
    picture_changed_ = false;
  }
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
  // A line drawn from the same row as the line above with no write to a port
  // or the planes between them is a copy of it. A line whose inputs are those
  // it had in the frame before keeps the pixels the frame buffer still holds:
  // the inputs are everything the pixels are made of (the fetched plane
  // words, the colours), so a write that matters shows as different inputs.
  std::size_t row = static_cast<std::size_t>(y);
  KeptLine& line = kept_lines_[row];
  if (beam_.blank || seq_.screen_off() || !attr_.palette_source) {
    // Blank, or the CPU owns the palette: only the overscan colour shows.
    draw_fill(y, beam_.blank || seq_.screen_off() ? 0 : dac_.rgb_of_entry(attr_.overscan()));
    return;
  }
  bool text = !attr_.graphics();
  LineKey key{LineKey::row_of(row_address_, text ? row_scan_ : 0), vram_generation_, register_generation_, true};
  if (y > 0 && last_line_.matches(key)) {
    copy_line_above(y);
    return;
  }
  last_line_ = key;
  if (line.checked.matches(key)) {
    // Not a store or a register write since the line's inputs were last
    // looked at for the same row: they are what they were.
    line_above_kept_ = true;
    return;
  }
  line.checked = key;
  std::uint32_t* kept = kept_inputs_.data() + row * input_capacity_;
  int chars = std::min(ht_.display_chars, ht_.total_chars);
  bool same = text ? keep_inputs(line, kept, text_inputs(scratch_inputs_.data(), frame_.width, chars, ht_.dots_per_char))
                   : keep_graphics_inputs(line, kept, frame_.width, chars);
  line_above_kept_ = same;
  if (same) return;
  picture_changed_ = true;
  frame_.line_ids[row] = ++last_content_id_;
  draw_from(kept, frame_.rgb.data() + row * static_cast<std::size_t>(frame_.width) * 3, frame_.width);
}

bool Vga::keep_inputs(KeptLine& line, std::uint32_t* kept, std::size_t size) {
  const std::uint32_t* in = scratch_inputs_.data();
  if (line.size == size && std::equal(in, in + size, kept)) return true;
  std::copy(in, in + size, kept);
  line.size = static_cast<std::uint32_t>(size);
  return false;
}

void Vga::draw_fill(int y, std::uint32_t rgb) {
  std::size_t row = static_cast<std::size_t>(y);
  KeptLine& line = kept_lines_[row];
  std::uint32_t* kept = kept_inputs_.data() + row * input_capacity_;
  last_line_.valid = false;
  line.checked.valid = false;
  bool same = line.size == 2 && kept[0] == kFill && kept[1] == rgb;
  line_above_kept_ = same;
  if (same) return;
  kept[0] = kFill;
  kept[1] = rgb;
  line.size = 2;
  picture_changed_ = true;
  frame_.line_ids[row] = ++last_content_id_;
  fill_line(frame_.rgb.data() + row * static_cast<std::size_t>(frame_.width) * 3, frame_.width, rgb);
}

// The line copies the line above: it holds that already when it did in the
// frame before and the line above kept its pixels.
void Vga::copy_line_above(int y) {
  std::size_t row = static_cast<std::size_t>(y);
  KeptLine& line = kept_lines_[row];
  std::uint32_t* kept = kept_inputs_.data() + row * input_capacity_;
  bool same = line_above_kept_ && line.size == 1 && kept[0] == kCopyOfAbove;
  line_above_kept_ = same;
  if (same) return;
  kept[0] = kCopyOfAbove;
  line.size = 1;
  line.checked.valid = false;
  picture_changed_ = true;
  frame_.line_ids[row] = frame_.line_ids[row - 1];
  std::size_t bytes = static_cast<std::size_t>(frame_.width) * 3;
  std::uint8_t* out = frame_.rgb.data() + row * bytes;
  std::memcpy(out, out - bytes, bytes);
}

void Vga::fetch_words(std::uint32_t* out, int chars) const {
  std::uint32_t counter = row_address_;
  std::uint32_t n = static_cast<std::uint32_t>(chars);
  if (crtc_.doubleword_mode()) {
    for (std::uint32_t k = 0; k < n; ++k) out[k] = load_word((counter + k) << 2);
  } else if (crtc_.byte_mode()) {
    if (counter + n <= 0x10000) std::memcpy(out, &vram_[counter * 4u], n * 4u);
    else for (std::uint32_t k = 0; k < n; ++k) out[k] = load_word(counter + k);
  } else {
    for (std::uint32_t k = 0; k < n; ++k) out[k] = load_word(memory_address(counter + k));
  }
}

bool Vga::keep_graphics_inputs(KeptLine& line, std::uint32_t* kept, int pixels, int chars) {
  bool shift_256 = gc_.shift_256();
  int per_fetch = shift_256 ? 4 : 8;
  chars = std::min(chars, pixels / per_fetch);
  std::uint32_t n = static_cast<std::uint32_t>(chars);
  std::uint32_t head[kPlanarHeader];
  std::size_t header = shift_256 ? k256Header : kPlanarHeader;
  head[1] = n;
  head[2] = pixels > per_fetch * chars ? dac_.rgb_of_entry(attr_.overscan()) : 0;
  if (shift_256) {
    head[0] = k256;
    head[3] = static_cast<std::uint32_t>(dac_.lookup_generation());
    head[4] = static_cast<std::uint32_t>(dac_.lookup_generation() >> 32);
  } else {
    head[0] = kPlanar;
    for (int v = 0; v < 16; ++v) head[3 + v] = dac_.rgb_of_pixel(attr_.dac_index(v & attr_.plane_enable()));
  }
  // The fetched words are compared where they are when they lie in a row
  // (byte mode); otherwise they are gathered first.
  const std::uint8_t* words;
  if (crtc_.byte_mode() && !crtc_.doubleword_mode() && row_address_ + n <= 0x10000) {
    words = &vram_[row_address_ * 4u];
  } else {
    fetch_words(scratch_inputs_.data(), chars);
    words = reinterpret_cast<const std::uint8_t*>(scratch_inputs_.data());
  }
  if (line.size == header + n && std::equal(head, head + header, kept) &&
      std::memcmp(kept + header, words, n * 4u) == 0)
    return true;
  std::copy(head, head + header, kept);
  std::memcpy(kept + header, words, n * 4u);
  line.size = static_cast<std::uint32_t>(header + n);
  return false;
}

std::size_t Vga::text_inputs(std::uint32_t* in, int pixels, int chars, int dots) const {
  chars = std::min(chars, pixels / dots);
  in[0] = kText;
  in[1] = static_cast<std::uint32_t>(chars);
  in[2] = pixels > dots * chars ? dac_.rgb_of_entry(attr_.overscan()) : 0;
  in[3] = static_cast<std::uint32_t>(dots) | (attr_.line_graphics() ? 0x100u : 0) | (attr_.blink() ? 0x200u : 0);
  for (int v = 0; v < 16; ++v) in[4 + v] = dac_.rgb_of_pixel(attr_.dac_index(v & attr_.plane_enable()));
  std::uint32_t map_a = kFontMapBase[seq_.char_map_a()];
  std::uint32_t map_b = kFontMapBase[seq_.char_map_b()];
  std::uint32_t* cells = in + kTextHeader;
  for (int k = 0; k < chars; ++k) {
    std::uint32_t q = load_word(memory_address(row_address_ + static_cast<std::uint32_t>(k)));
    std::uint32_t ch = q & 0xFF;
    std::uint32_t font = (q & 0x0800) ? map_a : map_b;
    std::uint32_t glyph =
        plane_byte(2, static_cast<std::uint16_t>(font + ch * 32 + static_cast<std::uint32_t>(row_scan_)));
    cells[k] = (q & 0xFFFF) | (glyph << 16);
  }
  return kTextHeader + static_cast<std::size_t>(chars);
}

void Vga::draw_from(const std::uint32_t* in, std::uint8_t* out, int pixels) {
  int chars = static_cast<int>(in[1]);
  std::uint32_t tail = in[2];
  switch (in[0]) {
    case k256: draw_256(out, pixels, chars, in + k256Header, tail); break;
    case kPlanar: draw_planar(out, pixels, chars, in + 3, in + kPlanarHeader, tail); break;
    default:
      draw_text(out, pixels, chars, in[3], in + 4, in + kTextHeader, tail);
      break;
  }
}

void Vga::draw_256(std::uint8_t* out, int pixels, int chars, const std::uint32_t* words, std::uint32_t tail) {
  const std::uint32_t* first = dac_.lookup();
  const std::uint64_t* second = dac_.lookup_second_of_pair();
  // Four pixels a fetch (planes 0-3, the bytes of the little-endian word in
  // order), as two pairs of six bytes: each pair is stored as a 64-bit word
  // whose top two bytes the next pair's store overwrites. The last fetch
  // stops at the line's end (the line below may be one that keeps its
  // pixels), so it is written without the overlap.
  const std::uint8_t* v = reinterpret_cast<const std::uint8_t*>(words);
  std::uint8_t* o = out;
  auto pair = [&](int i) { return first[v[i]] | second[v[i + 1]]; };
  int k = 0;
  for (; k + 2 < chars; k += 2, v += 8, o += 24) {
    std::uint64_t p0 = pair(0), p1 = pair(2), p2 = pair(4), p3 = pair(6);
    std::memcpy(o, &p0, 8);
    std::memcpy(o + 6, &p1, 8);
    std::memcpy(o + 12, &p2, 8);
    std::memcpy(o + 18, &p3, 8);
  }
  for (; k + 1 < chars; ++k, v += 4, o += 12) {
    std::uint64_t p0 = pair(0), p1 = pair(2);
    std::memcpy(o, &p0, 8);
    std::memcpy(o + 6, &p1, 8);
  }
  if (k < chars) {
    std::uint64_t p0 = pair(0), p1 = pair(2);
    std::memcpy(o, &p0, 6);
    std::memcpy(o + 6, &p1, 6);
  }
  fill_line(out + 12 * chars, pixels - 4 * chars, tail);
}

void Vga::draw_planar(std::uint8_t* out, int pixels, int chars, const std::uint32_t* colours,
                      const std::uint32_t* words, std::uint32_t tail) {
  // Pixels go out two at a time: a byte of two 4-bit pixels picks their six
  // bytes of RGB from a table made for the line's 16 colours (kept while the
  // colours stay).
  if (!pair_table_valid_ || std::memcmp(pair_colours_.data(), colours, sizeof pair_colours_) != 0) {
    std::memcpy(pair_colours_.data(), colours, sizeof pair_colours_);
    for (std::uint32_t i = 0; i < 256; ++i) pair_rgb_[i] = colours[i & 15] | (std::uint64_t{colours[i >> 4]} << 24);
    pair_table_valid_ = true;
  }
  const std::uint64_t* pairs = pair_rgb_.data();
  for (int k = 0; k < chars; ++k) {
    std::uint32_t q = words[k];
    // The eight 4-bit pixels of the fetch, leftmost in the low nibble.
    std::uint32_t n = kSpreadBits[q & 0xFF] | (kSpreadBits[(q >> 8) & 0xFF] << 1) |
                      (kSpreadBits[(q >> 16) & 0xFF] << 2) | (kSpreadBits[q >> 24] << 3);
    std::uint64_t a = pairs[n & 0xFF], b = pairs[(n >> 8) & 0xFF], c = pairs[(n >> 16) & 0xFF], d = pairs[n >> 24];
    // 24 bytes: six of each pair, written as three 64-bit words.
    std::uint64_t w0 = a | (b << 48), w1 = (b >> 16) | (c << 32), w2 = (c >> 32) | (d << 16);
    std::memcpy(out, &w0, 8);
    std::memcpy(out + 8, &w1, 8);
    std::memcpy(out + 16, &w2, 8);
    out += 24;
  }
  fill_line(out, pixels - 8 * chars, tail);
}

void Vga::draw_text(std::uint8_t* out, int pixels, int chars, std::uint32_t flags, const std::uint32_t* colours,
                    const std::uint32_t* cells, std::uint32_t tail) {
  int dots = static_cast<int>(flags & 0xFF);
  bool line_graphics = (flags & 0x100) != 0;
  bool blink = (flags & 0x200) != 0;
  for (int k = 0; k < chars; ++k) {
    std::uint32_t ch = cells[k] & 0xFF;
    std::uint32_t at = (cells[k] >> 8) & 0xFF;
    std::uint32_t glyph = cells[k] >> 16;
    std::uint32_t fg = colours[at & 0x0F];
    std::uint32_t bg = colours[blink ? (at >> 4) & 7 : at >> 4];
    for (int bit = 7; bit >= 0; --bit) {
      put_rgb(out, (glyph >> bit) & 1 ? fg : bg);
      out += 3;
    }
    if (dots == 9) {  // the ninth dot repeats the eighth for the line-drawing characters
      bool repeat = line_graphics && ch >= 0xC0 && ch <= 0xDF && (glyph & 1);
      put_rgb(out, repeat ? fg : bg);
      out += 3;
    }
  }
  fill_line(out, pixels - dots * chars, tail);
}

}  // namespace pc
