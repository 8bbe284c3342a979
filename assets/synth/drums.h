// Percussion by time-domain synthesis: each builder renders one hit at
// `rate`, peak-normalised, ending in silence.
#pragma once

#include <cstdint>

#include "synth/signal.h"

namespace synth {

struct KickRecipe {
  double start_hz = 180.0;  // pitch at the hit
  double end_hz = 48.0;     // pitch it falls to
  double pitch_time_s = 0.045;
  double length_s = 0.45;
  double decay_s = 0.5;  // -60 dB time of the body
  double click = 0.5;    // level of the noise click
  double drive = 1.5;    // saturation: a fatter, squarer body
  uint64_t seed = 11;
};
Signal kick(const KickRecipe& recipe, double rate);

struct SnareRecipe {
  double body_hz = 185.0;
  double body_level = 0.7;
  double body_decay_s = 0.12;
  double noise_level = 1.0;
  double noise_decay_s = 0.28;
  double noise_low_hz = 900.0;    // high-pass of the rattle
  double noise_high_hz = 9000.0;  // low-pass of the rattle
  double length_s = 0.3;
  double drive = 0.6;
  uint64_t seed = 23;
};
Signal snare(const SnareRecipe& recipe, double rate);

struct ClapRecipe {
  int bursts = 4;
  double spacing_s = 0.011;
  double tail_decay_s = 0.35;
  double centre_hz = 1300.0;
  double q = 1.2;
  double length_s = 0.35;
  uint64_t seed = 37;
};
Signal clap(const ClapRecipe& recipe, double rate);

struct HatRecipe {
  double decay_s = 0.06;  // -60 dB time
  double length_s = 0.08;
  double metal = 0.6;     // share of the six square partials against noise
  double low_cut_hz = 7000.0;
  double tone_hz = 1.0;   // scales the metal partials
  uint64_t seed = 41;
};
Signal hat(const HatRecipe& recipe, double rate);

struct CymbalRecipe {
  double decay_s = 1.8;
  double length_s = 1.4;
  double low_cut_hz = 4000.0;
  double shimmer_hz = 1.0;
  uint64_t seed = 53;
};
Signal cymbal(const CymbalRecipe& recipe, double rate);

struct TomRecipe {
  double start_hz = 220.0;
  double end_hz = 140.0;
  double length_s = 0.35;
  double decay_s = 0.4;
  double noise = 0.15;
  uint64_t seed = 61;
};
Signal tom(const TomRecipe& recipe, double rate);

// Short woody hits: rimshot, clave, cowbell-like blocks.
struct BlockRecipe {
  double hz = 1700.0;
  double second_hz = 0.0;  // a second resonance (0 = none)
  double decay_s = 0.05;
  double length_s = 0.08;
  double noise = 0.3;
  uint64_t seed = 71;
};
Signal block(const BlockRecipe& recipe, double rate);

// Shaker: noise with a soft attack and a swell, band-limited high.
struct ShakerRecipe {
  double rise_s = 0.012;
  double decay_s = 0.09;
  double length_s = 0.1;
  double centre_hz = 6500.0;
  uint64_t seed = 83;
};
Signal shaker(const ShakerRecipe& recipe, double rate);

// Rising or falling noise sweep (builds and transitions).
struct SweepRecipe {
  double length_s = 1.5;
  double from_hz = 300.0;
  double to_hz = 9000.0;
  double q = 2.5;
  bool swell = true;  // loudness rises with the sweep (else falls)
  uint64_t seed = 97;
};
Signal noise_sweep(const SweepRecipe& recipe, double rate);

}  // namespace synth
