#pragma once
#include <cstdint>

#include "assets/typewriter/typer_font.h"
#include "assets/typewriter/typer_text.h"
#include "platform/core/machine.h"

// The typewriter: writes the page of text into plane 3 of all eight pages,
// one glyph a call, pausing twenty calls at each line end, with a block
// cursor behind the last glyph that exists only in pages 0 to 3 and so
// blinks as the display runs round the ring of pages.
namespace spiral_typewriter {

inline constexpr std::uint8_t kCursorByte = 0xFE;
inline constexpr std::uint8_t kLineEndPause = 20;

// The stored font and text of the page.
extern const assets::typewriter::TyperFont typer_font;
extern const assets::typewriter::TyperText typer_text;

struct TypewriterState {
  std::uint16_t position = 0;     // next word of the text
  std::uint16_t column = 0;       // cell of the last glyph written
  std::uint16_t line_offset = 0;  // 320 x the current line
  std::uint8_t delay = 1;         // calls until the next word
  bool end = false;               // the text is used up
};

// One call a frame: sets the end flag once the text is used up; otherwise
// counts down the delay and either only shows the cursor or takes the next
// word (a glyph into all eight pages, or a line end).
void type_step(pc::Machine& m, TypewriterState& s);

}  // namespace spiral_typewriter
