#pragma once
#include <array>
#include <cstdint>
#include <string_view>

// The page the typewriter writes: 25 lines of exactly 38 glyph numbers of the
// typewriter's font, each line ended by the word FFFFh.
namespace assets::typewriter {

inline constexpr int kLines = 25;
inline constexpr int kGlyphsPerLine = 38;
inline constexpr std::uint16_t kLineEnd = 0xFFFF;
inline constexpr std::size_t kTextWords = kLines * (kGlyphsPerLine + 1);
using TyperText = std::array<std::uint16_t, kTextWords>;

// The page as characters, one line each, before padding to 38 with spaces.
extern const std::array<std::string_view, kLines> kPageLines;

// The stored text: each line's characters as glyph numbers, padded with
// spaces to 38 glyphs, then the line end.
TyperText make_typer_text();

}  // namespace assets::typewriter
