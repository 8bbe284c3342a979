#include "assets/pictures/window_cube/scroll_text.h"

#include <string_view>

#include "assets/pictures/window_cube/scroll_font.h"

namespace window_cube_art {

// Entries 1 to 57. The cube shows its first forty or so while this face is in view.
const char kScrollMessage[] = "HELLO THERE! WELCOME TO THE WINDOW CUBE... SIX FACES SPIN";
static_assert(sizeof kScrollMessage - 1 == kScrollTextEntries - 1, "57 characters after the lead-in");

namespace {

ScrollText make_text() {
  ScrollText t{};
  t[0] = static_cast<std::uint16_t>(kBlankGlyph * kGlyphBytes);
  const std::string_view message(kScrollMessage);
  for (std::size_t i = 0; i < message.size(); ++i)
    t[i + 1] = static_cast<std::uint16_t>(glyph_of(message[i]) * kGlyphBytes);
  t[kScrollTextEntries] = kScrollTextEnd;
  t[kScrollTextEntries + 1] = kScrollTextEnd;
  return t;
}

}  // namespace

const ScrollText& scroll_text() {
  static const ScrollText t = make_text();
  return t;
}

}  // namespace window_cube_art
