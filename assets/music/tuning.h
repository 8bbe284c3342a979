// Choosing each instrument's C4 speed and octave so that its notes, after the
// player's truncating pitch arithmetic, stay in tune with one another.
#pragma once

#include <cstdint>

namespace music {

struct Tuning {
  uint32_t c4_speed = 8363;
  int transpose = 0;          // pattern note = sounding pitch + transpose
  double rate_at_c4 = 8363;   // pattern note n plays at about rate_at_c4 * 2^((n - 48) / 12)
  double worst_cents = 0;     // largest deviation of a note of the range from that model
};

// Best tuning for an instrument that sounds pitches `low`..`high` (semitones
// from C-0, C-4 = 48): transposes by whole octaves so that the played rates
// stay between about 8 kHz and `max_rate` (at `high`), and searches the C4
// speed.
Tuning choose_tuning(int low, int high, double max_rate = 46000.0);

// Samples per second at which sounding `pitch` plays under the tuning's model:
// the rate to generate a sample at so that `pitch` comes out at its frequency.
double rate_for_pitch(const Tuning& t, double pitch);

// Tuning for an unpitched hit played at pattern pitch `pitch`, generated at
// about `rate` Hz: returns the C4 speed and the exact playback rate.
Tuning drum_tuning(int pitch, double rate);

}  // namespace music
