// The player's arithmetic, free of state: tempo to tick step, note to period,
// period to GF1 frequency control, volume to GF1 volume word, and the GF1's
// sample-address encoding.
#pragma once
#include <cstdint>

namespace player {

// Largest tick step the 16-bit tick phase can take (see tick_step_for_tempo).
inline constexpr std::uint32_t kMaxTickStep = 0xFFFF;

// The tick-phase increment of tempo T (T >= 32): T * 131072 / 500, truncated.
// Tempos 250-255 would give 65536 or more, which the 16-bit phase cannot add;
// they saturate at kMaxTickStep (a tick on all but one of 65536 interrupts).
std::uint32_t tick_step_for_tempo(std::uint8_t tempo);

// The period of note byte N (octave in the high nibble, semitone 0..11 in the
// low nibble) for an instrument whose C-4 plays at c4_speed Hz:
// (period_table[s] * 16 >> octave) * 8363 / c4_speed, the division signed and
// truncated toward 0. Where the original's 32-by-16 division would fault (C4
// speed 0, or a quotient outside -32768..32767) the result saturates:
// 32767 (8000h for a negative quotient), and 0 when the dividend is 0.
std::uint16_t note_to_period(std::uint8_t note, std::int16_t c4_speed);

// GF1 frequency-control value for a period: 0 for period 0, else
// (14317056 / period) * 100 / 4300 in 32 bits. Periods 1-5 give more than
// 16 bits; the value saturates at FFFFh (the highest pitch) instead of
// wrapping to a low one.
std::uint16_t period_to_frequency(std::uint16_t period);

// GF1 volume word for a channel volume and the master volume:
// volume_table[(volume * master + 63) >> 6]. Values above 64 (possible through
// the file, Vxx or interrupt F0h) are kept by their owners; only the table
// index is clamped to 64 here. A negative master counts as 0.
std::uint16_t compute_volume_word(std::uint8_t volume, std::int16_t master);

// GF1 address registers for sample-memory address base + offset: the high
// word is bits 19-7 of the full 32-bit sum in bits 12-0, the low word bits 6-0
// of the 16-bit sum of the low words in bits 15-9.
std::uint16_t address_high(std::uint32_t base, std::uint16_t offset);
std::uint16_t address_low(std::uint32_t base, std::uint16_t offset);

}  // namespace player
