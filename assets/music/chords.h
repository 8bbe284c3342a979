// Chord names as the scores write them.
#pragma once

#include <string>
#include <vector>

namespace music {

// Chords by name: root and quality, e.g. "Am7", "Fmaj7", "C", "Dm9", "G7",
// "Esus4", "Bb", "F#m7b5". Returns pitch classes above the root's pitch
// class: root first.
struct Chord {
  int root = 0;  // pitch class 0..11 (C = 0)
  std::vector<int> intervals;
};
Chord parse_chord(const std::string& name);

}  // namespace music
