/*
 * Tells which grid cells of a letter or word are ink, from a constant table of glyph rows. A word
 * query walks the letters to find the one under the column, then leaves the row check to the
 * letter query.
 */
#include "assets/pillar_title/block_letters.h"

#include <array>

namespace assets::pillar_title {

namespace {

// The rows of one letter must be equally long, since the first alone sets the width that bounds
// column lookups.
struct Letter {
  char c;
  std::array<std::string_view, kGridRows> rows;
};

constexpr std::array<Letter, 9> kLetters = {{
    {'A', {"######", "##..##", "######", "##..##", "##..##"}},
    {'D', {"#####.", "##..##", "##..##", "##..##", "#####."}},
    {'E', {"######", "##....", "#####.", "##....", "######"}},
    {'F', {"######", "##....", "#####.", "##....", "##...."}},
    {'I', {"##", "##", "##", "##", "##"}},
    {'L', {"##....", "##....", "##....", "##....", "######"}},
    {'P', {"######", "##..##", "######", "##....", "##...."}},
    {'R', {"######", "##..##", "#####.", "##.##.", "##..##"}},
    {'S', {"######", "##....", "######", "....##", "######"}},
}};

const Letter* find(char c) {
  for (const Letter& l : kLetters)
    if (l.c == c) return &l;
  return nullptr;
}

}  // namespace

int letter_columns(char c) {
  const Letter* l = find(c);
  return l ? static_cast<int>(l->rows[0].size()) : 0;
}

bool letter_cell(char c, int column, int row) {
  const Letter* l = find(c);
  if (!l || row < 0 || row >= kGridRows || column < 0 || column >= letter_columns(c)) return false;
  return l->rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] == '#';
}

int word_columns(std::string_view word) {
  int n = 0;
  // Counts a gap after each letter, the last taken off below: "PI" gives 7 + 3 - 1 = 9.
  for (char c : word) n += letter_columns(c) + 1;
  return word.empty() ? 0 : n - 1;
}

bool word_cell(std::string_view word, int column, int row) {
  for (char c : word) {
    const int w = letter_columns(c);
    if (column < w) return letter_cell(c, column, row);
    // Makes the column relative to the next letter: in "PI", column 7 becomes 0, the I's first.
    column -= w + 1;
    if (column < 0) return false;  // the gap after the letter
  }
  return false;
}

}  // namespace assets::pillar_title
