#pragma once
#include <cstdint>

namespace pc {

// The machine's one clock: picoseconds since power-on.
using Picos = std::uint64_t;

inline constexpr Picos kPicosPerSecond = 1'000'000'000'000ULL;
inline constexpr Picos kPicosPerMicro = 1'000'000ULL;

// Access costs of a fast 486 with a local-bus VGA card.
inline constexpr Picos kPortAccessCost = 1'000'000;   // one IN or OUT
inline constexpr Picos kVideoMemoryCost = 100'000;    // one video-memory access (8, 16 or 32 bits)

inline constexpr Picos kNever = ~Picos{0};

constexpr Picos seconds_to_picos(double s) { return static_cast<Picos>(s * 1e12); }
constexpr double picos_to_seconds(Picos t) { return static_cast<double>(t) / 1e12; }

}  // namespace pc
