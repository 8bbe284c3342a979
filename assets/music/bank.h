// The instruments of one song: renders each sound at the rate its tuning
// needs and hands out the handles the score writes notes with.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "music/timeline.h"
#include "music/tuning.h"
#include "s3m/module.h"
#include "synth/signal.h"
#include "synth/tone.h"

namespace music {

class Bank {
 public:
  // A pitched sound that the score plays from `low` to `high` (sounding
  // pitches). `render` gets the sample rate and the frequency of `native`
  // and returns the sound, looping from `loop_begin` when `loop`.
  using Render = std::function<synth::Tone(double rate, double hz)>;
  // `seconds` is the sound's length, which bounds its rate (64,000 bytes).
  Instrument pitched(const std::string& name, int low, int high, double native, bool loop, double seconds,
                     const Render& render, int volume = 64);

  // An additive tone (synth/tone.h): its rate and pitch are filled in here.
  Instrument tone(const std::string& name, int low, int high, double native, synth::ToneRecipe recipe, int volume = 64);

  // An unpitched hit rendered at about `rate`, played at pattern pitch `pitch`.
  Instrument hit(const std::string& name, double rate, const std::function<synth::Signal(double rate)>& render,
                 int volume = 64, int pitch = 60);

  const std::vector<s3m::Sample>& samples() const { return samples_; }

 private:
  Instrument add(s3m::Sample s, int transpose);
  std::vector<s3m::Sample> samples_;
};

}  // namespace music
