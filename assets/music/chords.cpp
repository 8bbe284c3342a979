/*
 * Splits a chord name into root letter, optional accidental and quality, and looks the quality up
 * by exact match. An unknown quality throws, as does an empty name through at(0).
 */
#include "music/chords.h"

#include <stdexcept>

#include "music/phrase.h"

namespace music {

Chord parse_chord(const std::string& name) {
  Chord c;
  size_t i = 1;
  c.root = pitch_class(name.at(0));
  if (i < name.size() && name[i] == '#') { c.root += 1; ++i; }
  else if (i < name.size() && name[i] == 'b') { c.root += 11; ++i; }
  // B# gives 11 + 1 = 12, which wraps to 0; Bb gives 11 + 11 = 22, which wraps to 10.
  c.root %= 12;
  const std::string q = name.substr(i);
  // Intervals above 12 keep their octave, so a ninth is 14 and not 2.
  static const std::pair<const char*, std::vector<int>> kQualities[] = {
      {"", {0, 4, 7}},           {"m", {0, 3, 7}},          {"7", {0, 4, 7, 10}},      {"m7", {0, 3, 7, 10}},
      {"maj7", {0, 4, 7, 11}},   {"m9", {0, 3, 7, 10, 14}}, {"maj9", {0, 4, 7, 11, 14}}, {"9", {0, 4, 7, 10, 14}},
      {"sus4", {0, 5, 7}},       {"sus2", {0, 2, 7}},       {"add9", {0, 4, 7, 14}},   {"madd9", {0, 3, 7, 14}},
      {"6", {0, 4, 7, 9}},       {"m6", {0, 3, 7, 9}},      {"m7b5", {0, 3, 6, 10}},   {"dim", {0, 3, 6}},
      {"13", {0, 4, 10, 14, 21}}, {"7sus4", {0, 5, 7, 10}},
  };
  for (const auto& [label, iv] : kQualities)
    if (q == label) {
      c.intervals = iv;
      return c;
    }
  throw std::invalid_argument("unknown chord: " + name);
}

}  // namespace music
