// Tonal instruments by additive synthesis: oscillators given as harmonic
// series, a resonant low-pass that opens and closes over time, and an
// amplitude envelope. A looping tone holds its timbre from `loop_begin` on,
// and every partial there runs an exact whole number of cycles per loop, so
// the loop joins without a seam.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "synth/signal.h"

namespace synth {

enum class Wave { kSine, kSaw, kSquare, kTriangle, kPulse25, kPulse12 };

struct Oscillator {
  Wave wave = Wave::kSaw;
  double semitones = 0.0;  // offset from the tone's pitch (chords, octaves)
  double cents = 0.0;      // detune
  double level = 1.0;
  bool random_phases = false;  // scatter harmonic phases (smoother pads)
};

struct ToneRecipe {
  double rate = 22050.0;  // samples per second of the generated data
  double pitch_hz = 261.63;
  std::vector<Oscillator> oscillators;

  // Length: one-shot tones last `length_s`; looping tones reach their steady
  // state at `attack_s` and then loop `loop_s` seconds of it.
  bool loop = false;
  double length_s = 1.0;
  double attack_s = 0.3;
  double loop_s = 1.0;

  // Amplitude: linear rise over `rise_s`, then a fall towards `sustain`
  // (for one-shots: an exponential decay reaching -60 dB at `decay_s`).
  double rise_s = 0.003;
  double decay_s = 0.5;
  double sustain = 1.0;

  // Low-pass: cutoff moves from `cutoff_start_hz` to `cutoff_end_hz` (with
  // a curve that falls fast first when `cutoff_curve` > 1).
  double cutoff_start_hz = 20000.0;
  double cutoff_end_hz = 20000.0;
  double cutoff_time_s = 0.3;
  double cutoff_curve = 3.0;
  double resonance = 0.7;  // Q of the two-pole response
  int filter_poles = 2;    // 2 or 4 (two cascaded sections)

  double drive = 0.0;  // > 0: soft saturation of the result
  uint64_t seed = 1;
};

struct Tone {
  Signal data;
  size_t loop_begin = 0;  // meaningful when the recipe loops
};

Tone render_tone(const ToneRecipe& recipe);

}  // namespace synth
