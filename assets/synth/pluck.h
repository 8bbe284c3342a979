// Plucked strings (Karplus-Strong) and frequency-modulation keys and bells.
#pragma once

#include <cstdint>
#include <vector>

#include "synth/signal.h"

namespace synth {

struct PluckRecipe {
  double pitch_hz = 220.0;
  double length_s = 1.2;
  double brightness = 0.5;  // 0 dull .. 1 bright excitation
  double damping = 0.996;   // loop gain per period step (lower = shorter)
  uint64_t seed = 101;
};
Signal pluck(const PluckRecipe& recipe, double rate);

struct FmRecipe {
  double pitch_hz = 261.63;
  std::vector<double> chord = {0.0};  // semitone offsets played together
  double ratio = 1.0;        // modulator : carrier frequency
  double index = 2.0;        // modulation index at the hit
  double index_decay_s = 0.6;
  double decay_s = 2.0;      // -60 dB time of the carrier
  double length_s = 1.5;
  double tine = 0.0;         // level of a bright partial at 14x that dies fast (electric piano)
  double detune_cents = 0.0; // each chord note doubled this far apart
  uint64_t seed = 131;
};
Signal fm_tone(const FmRecipe& recipe, double rate);

}  // namespace synth
