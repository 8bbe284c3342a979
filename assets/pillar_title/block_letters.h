#pragma once
#include <string_view>

// Heavy block capitals on a grid of 5 rows and 6 columns (2 for I), strokes
// two columns wide, drawn at any size: a word is laid out across a pixel span
// with one empty grid column between its letters, and the grid rows take
// given pixel heights.
namespace assets::pillar_title {

inline constexpr int kGridRows = 5;

// Grid columns a letter takes; 0 for a letter the font lacks.
int letter_columns(char c);
// Whether grid cell (column, row) of the letter is ink.
bool letter_cell(char c, int column, int row);

// Grid columns of a whole word: its letters and one between each two.
int word_columns(std::string_view word);
// Whether grid column `column` of the word is ink in grid row `row`.
bool word_cell(std::string_view word, int column, int row);

}  // namespace assets::pillar_title
