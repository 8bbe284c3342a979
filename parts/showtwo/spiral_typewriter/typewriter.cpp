#include "parts/showtwo/spiral_typewriter/typewriter.h"

#include "frame/vga/ports.h"

namespace spiral_typewriter {

const assets::typewriter::TyperFont typer_font = assets::typewriter::make_typer_font();
const assets::typewriter::TyperText typer_text = assets::typewriter::make_typer_text();

namespace {

namespace port = frame::vga::port;
using assets::typewriter::kGlyphRows;
using assets::typewriter::kGlyphs;

constexpr std::uint16_t kPageBytes = 0x1F40;
constexpr std::uint16_t kRowBytes = 40;
constexpr std::uint16_t kLineBytes = 320;  // eight pixel rows of 40 bytes
constexpr int kPages = 8;
constexpr int kCursorPages = 4;

void store_cell(pc::Machine& m, const TypewriterState& s, std::uint16_t column, int pages, auto&& byte_of_row) {
  for (int r = 0; r < kGlyphRows; ++r) {
    const auto at = static_cast<std::uint16_t>(s.line_offset + kRowBytes * r + column);
    m.fill8(port::kVideoSegment, at, byte_of_row(r), static_cast<std::uint32_t>(pages), kPageBytes);
  }
}

// The cursor in the cell at `column` of the current line, pages 0 to 3. A
// cursor below the page's last line (after the text's last line end) is not
// drawn: its rows would land on the top of the next page.
void draw_cursor(pc::Machine& m, const TypewriterState& s, std::uint16_t column) {
  if (s.line_offset >= kPageBytes) return;
  store_cell(m, s, column, kCursorPages, [](int) { return kCursorByte; });
}

}  // namespace

void type_step(pc::Machine& m, TypewriterState& s) {
  port::set_map_mask(m, 0x08);
  if (s.position >= typer_text.size()) {
    s.end = true;
    return;
  }
  if (--s.delay != 0) {
    draw_cursor(m, s, static_cast<std::uint16_t>(s.column + 1));
    return;
  }
  s.delay = 1;
  const std::uint16_t word = typer_text[s.position++];
  ++s.column;
  if (word == assets::typewriter::kLineEnd) {
    s.delay = kLineEndPause;
    store_cell(m, s, s.column, kCursorPages, [](int) { return std::uint8_t{0}; });
    s.column = 0;
    s.line_offset = static_cast<std::uint16_t>(s.line_offset + kLineBytes);
    draw_cursor(m, s, 1);
    return;
  }
  store_cell(m, s, s.column, kPages,
             [&](int r) { return typer_font[static_cast<std::size_t>(r * kGlyphs + (word % kGlyphs))]; });
  draw_cursor(m, s, static_cast<std::uint16_t>(s.column + 1));
}

}  // namespace spiral_typewriter
