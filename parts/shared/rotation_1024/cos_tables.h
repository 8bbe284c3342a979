#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// The stored cosine tables of the parts that turn in 1024 steps. Each part
// reads its own; see generate_tables.py for how each was made.
namespace rotation_1024 {

inline constexpr std::size_t kWindowCubeCosEntries = 1024;
inline constexpr std::size_t kQuarterCosEntries = 257;
inline constexpr std::size_t kLetterQuadsCosEntries = 1024;

// 65536 x cos over a quarter turn (entries 0 to 256 are read; 0 and 1 are
// FFFFh and FFFEh because 65536 does not fit in a word).
extern const std::array<std::uint16_t, kWindowCubeCosEntries> window_cube_cos_table;
// The three lights' quarter wave: 65535 x cos, entries 0 to 256.
extern const std::array<std::uint16_t, kQuarterCosEntries> quarter_cos_table;
// The letter quads' whole turn: 65535 x cos as 16-bit two's-complement words.
extern const std::array<std::uint16_t, kLetterQuadsCosEntries> letter_quads_cos_table;

}  // namespace rotation_1024
