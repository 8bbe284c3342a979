// A small text notation for writing lines into a timeline, one token per row:
//   .        nothing happens (a note rings on)
//   C5 F#4 Bb3  a note (sounding pitch; C4 is middle C)
//   ~E5      slide to E5 from the sounding note (tone portamento)
//   -        hold: vibrato (style.vibrato) or, after a slide, keep sliding
//   =        fade: volume slide down by style.fade per tick
//   ^        silence the channel (volume 0)
//   |        bar line, takes no row
// A note may end in ! (accent) or ? (ghost), and any token may end in :Lxx,
// an effect letter with a hex parameter, e.g. "C5:J37" or ".:D08".
#pragma once

#include <string>
#include <vector>

#include "music/timeline.h"

namespace music {

struct PhraseStyle {
  int volume = 48;         // normal note volume
  int accent = 60;
  int ghost = 26;
  uint8_t vibrato = 0;     // H parameter for held rows (0 = none)
  // When set, held rows get a vibrato of about this many cents either way at
  // `vibrato_speed`: the depth is chosen per note, since the player's depth
  // is in period units and a period unit is more cents the higher the note.
  int vibrato_cents = 0;
  int vibrato_speed = 4;
  uint8_t slide = 0x18;    // G parameter of ~ slides
  uint8_t fade = 0x04;     // D parameter of =
};

// Parses a pitch such as "C4", "F#5", "Bb2"; throws on anything else.
int parse_pitch(const std::string& text);
// The pitch class of a note letter, C = 0 to B = 11; throws on anything but
// A to G.
int pitch_class(char letter);

// Writes `text` from `row` on, transposed by `shift` semitones. Returns the
// number of rows it covers.
int write_phrase(Timeline& tl, int row, int channel, const Instrument& ins, const std::string& text,
                 const PhraseStyle& style, int shift = 0);

}  // namespace music

namespace music {

// One kind of hit in a step line.
struct Hit {
  Instrument ins;
  int volume = 48;
  int pitch = 60;
  char fx = 0;  // optional effect letter
  uint8_t param = 0;
};

// Step lines for drums: one character per row, ' ' and '|' skipped, '.' for
// nothing; every other character names a hit in `kit`, which replaces the
// whole event of its row.
using Kit = std::vector<std::pair<char, Hit>>;
int write_steps(Timeline& tl, int row, int channel, const Kit& kit, const std::string& steps);

}  // namespace music
