// The player's stored tables: GF1 volume words, the semitone periods of octave
// 0, the vibrato sine and the finetune C4 speeds of effect S2y.
#pragma once
#include <array>
#include <cstdint>

namespace player {

// GF1 volume words indexed by the scaled volume 0..64 (logarithmic: exponent in
// bits 15-12, mantissa in bits 11-4).
inline constexpr std::array<std::uint16_t, 65> volume_table = {
    0x0E00, 0xB000, 0xB800, 0xBC00, 0xBE00, 0xC000, 0xC400, 0xC800, 0xCC00, 0xD000, 0xD200, 0xD400, 0xD600,
    0xD800, 0xDA00, 0xDC00, 0xDE00, 0xE000, 0xE100, 0xE200, 0xE300, 0xE400, 0xE500, 0xE600, 0xE700, 0xE800,
    0xE900, 0xEA00, 0xEB00, 0xEC00, 0xED00, 0xEE00, 0xEF00, 0xF080, 0xF100, 0xF180, 0xF200, 0xF280, 0xF300,
    0xF380, 0xF400, 0xF480, 0xF500, 0xF580, 0xF600, 0xF680, 0xF700, 0xF780, 0xF800, 0xF880, 0xF900, 0xF980,
    0xFA00, 0xFA80, 0xFB00, 0xFB80, 0xFC00, 0xFC80, 0xFD00, 0xFD80, 0xFE00, 0xFE80, 0xFF00, 0xFF80, 0xFFF0,
};

// S3M periods of the twelve semitones of octave 0, divided by 16.
inline constexpr std::array<std::uint16_t, 12> period_table = {1712, 1616, 1524, 1440, 1356, 1280,
                                                               1208, 1140, 1076, 1016, 960,  907};

// 255 * sin(pi * i / 32), rounded.
inline constexpr std::array<std::uint8_t, 32> vibrato_table = {
    0,   25,  50,  74,  98,  120, 142, 162, 180, 197, 212, 225, 236, 244, 250, 254,
    255, 254, 250, 244, 236, 225, 212, 197, 180, 162, 142, 120, 98,  74,  50,  25,
};

// C4 speeds chosen by S2y.
inline constexpr std::array<std::uint16_t, 16> finetune_table = {7895, 7941, 7985, 8046, 8107, 8169, 8232, 8280,
                                                                 8363, 8413, 8463, 8529, 8581, 8651, 8723, 8757};

}  // namespace player
