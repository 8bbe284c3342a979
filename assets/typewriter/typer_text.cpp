/*
 * Turns the page strings into one flat array of glyph numbers, padding each line with spaces and
 * closing it with the end word. A line that is too long or a character without a glyph throws
 * std::logic_error, so a faulty page is never returned.
 */
#include "assets/typewriter/typer_text.h"

#include <stdexcept>
#include <string>

#include "assets/typewriter/typer_font.h"

namespace assets::typewriter {

// Leading spaces place a line on the page, and an empty string becomes a row of 38 spaces.
const std::array<std::string_view, kLines> kPageLines = {
    "           THE SECOND SHOW",
    "",
    "HELLO AND WELCOME TO THE SECOND HALF",
    "OF OUR LITTLE PRODUCTION. THIS SCREEN",
    "HAS ONLY SIXTEEN COLOURS, BUT EACH OF",
    "ITS FOUR PLANES IS A LAYER OF ITS OWN.",
    "THE EMBLEM TUMBLES IN PLANE TWO, THE",
    "FOLDED PANEL CIRCLES IN PLANES ZERO",
    "AND ONE, AND THIS PAGE IS TYPED INTO",
    "PLANE THREE, ONE LETTER EVERY FRAME.",
    "",
    "THE SPIRAL IS NO TRICK OF THE PALETTE.",
    "EIGHT DISPLAY PAGES TURN IN A RING,",
    "AND THE PANEL IS NEVER ERASED, SO EACH",
    "PAGE KEEPS EVERY EIGHTH STEP OF IT.",
    "",
    "THE MUSIC PLAYS ON ITS OWN TIMER, THE",
    "PICTURES FOLLOW THE BEAM. NOTHING HERE",
    "WAITS FOR A KEY. SIT BACK AND WATCH.",
    "",
    "STILL TO COME, LETTERS THAT TURN, A",
    "PICTURE THAT RIPPLES, A FIELD OF",
    "PILLARS ON A SINGLE ROW, AND A CUBE",
    "THAT WILL NOT KEEP ITS SHAPE.",
    "                       ENJOY THE SHOW!",
};

TyperText make_typer_text() {
  TyperText text{};
  std::size_t at = 0;
  for (std::string_view line : kPageLines) {
    // Without this check the loop below would silently drop the characters after the 38th.
    if (line.size() > static_cast<std::size_t>(kGlyphsPerLine))
      throw std::logic_error("typer_text: a line is longer than 38 glyphs: " + std::string(line));
    for (int i = 0; i < kGlyphsPerLine; ++i) {
      const char c = static_cast<std::size_t>(i) < line.size() ? line[static_cast<std::size_t>(i)] : ' ';
      const std::optional<std::uint16_t> g = glyph_number(c);
      if (!g) throw std::logic_error(std::string("typer_text: the font has no glyph for '") + c + "'");
      text[at++] = *g;
    }
    // Each line takes 39 words, so line n starts at word 39 * n and the last end word fills entry
    // 974, the final one.
    text[at++] = kLineEnd;
  }
  return text;
}

}  // namespace assets::typewriter
