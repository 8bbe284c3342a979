#pragma once
#include <array>
#include <cstdint>

// The pillar field's title: "PILLAR FIELDS" in block capitals with a warm
// marbled texture running from orange at the top to violet at the bottom,
// bevelled and dropping a shadow, on a dark blue speckled ground.
namespace assets::pillar_title {

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 40;
using TitlePicture = std::array<std::uint8_t, kWidth * kHeight>;  // rows top to bottom, colours 0 to 127
using TitleColours = std::array<std::uint8_t, 128 * 3>;          // colours 0 to 127, 6-bit components

// The layout: both words on rows 4 to 34, the first across x 9 to 154, the
// second across x 169 to 310.
inline constexpr int kLetterTop = 4;
inline constexpr int kLetterBottom = 34;
struct WordSpan {
  const char* word;
  int first_x;
  int last_x;
};
inline constexpr std::array<WordSpan, 2> kWords = {{{"PILLAR", 9, 154}, {"FIELDS", 169, 310}}};

// Colour 0 is the ground, (1, 7, 13).
inline constexpr std::uint8_t kGround = 0;

TitlePicture make_title_picture();
TitleColours make_title_colours();

}  // namespace assets::pillar_title
