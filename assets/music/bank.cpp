/*
 * Turns rendered sounds into 8-bit samples and returns the handles that scores play. Both pitched
 * and hit choose a tuning first, render at the rate it implies, fit the result to the player's
 * size limit and pass it to add; tone fills in a recipe and goes through pitched. Handles number
 * samples from 1 in order of addition, so stored samples must not be reordered.
 */
#include "music/bank.h"

#include <stdexcept>

#include "s3m/player_limits.h"
#include "synth/dsp_math.h"

namespace music {
namespace {

std::string dos_name(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (out.size() == 8) break;
    // Uppercase letters, spaces and punctuation are dropped: "closed hat" becomes CLOSEDHA.SMP.
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += static_cast<char>(c - (c >= 'a' ? 32 : 0));
  }
  return out + ".SMP";
}

}  // namespace

Instrument Bank::add(s3m::Sample s, int transpose) {
  if (samples_.size() >= s3m::kMaxPlayerSamples) throw std::length_error("bank: too many instruments");
  // Read before the move below empties the sample.
  const uint32_t c4 = s.c4_speed;
  samples_.push_back(std::move(s));
  return {static_cast<uint8_t>(samples_.size()), transpose, c4};
}

Instrument Bank::pitched(const std::string& name, int low, int high, double native, bool loop, double seconds,
                         const Render& render, int volume) {
  // Highest rate that keeps the sound within a sample, as played at `high`.
  double max_rate = 46000.0;
  // A 4 second sound whose top note lies an octave above native gets 63000 / 4 * 2 = 31500, under
  // the 46000 cap.
  const double fit = 63000.0 / seconds * synth::pow2((high - native) / 12.0);
  if (fit < max_rate) max_rate = fit;
  const Tuning t = choose_tuning(low, high, max_rate);
  synth::Tone tone = render(rate_for_pitch(t, native), synth::pitch_hz(native));
  if (tone.data.size() > s3m::kMaxSampleBytes) {
    // Cutting a loop would lose its end and break the seam, so it throws; a one-shot is shortened
    // and faded instead.
    if (loop) throw std::length_error("bank: looping sample '" + name + "' is longer than 64,000 bytes");
    tone.data.resize(s3m::kMaxSampleBytes);
    synth::fade_out(tone.data, 400);
  }
  s3m::Sample s;
  s.name = name;
  s.file_name = dos_name(name);
  s.data = synth::to_unsigned8(tone.data);
  s.loop = loop;
  s.loop_begin = loop ? static_cast<uint32_t>(tone.loop_begin) : 0;
  s.volume = static_cast<uint8_t>(volume);
  s.c4_speed = t.c4_speed;
  return add(std::move(s), t.transpose);
}

Instrument Bank::tone(const std::string& name, int low, int high, double native, synth::ToneRecipe recipe, int volume) {
  const bool loop = recipe.loop;
  const double seconds = loop ? recipe.attack_s + recipe.loop_s : recipe.length_s;
  return pitched(name, low, high, native, loop, seconds,
                 [recipe](double rate, double hz) mutable {
                   recipe.rate = rate;
                   recipe.pitch_hz = hz;
                   return synth::render_tone(recipe);
                 },
                 volume);
}

Instrument Bank::hit(const std::string& name, double rate, const std::function<synth::Signal(double rate)>& render,
                     int volume, int pitch) {
  const Tuning t = drum_tuning(pitch, rate);
  synth::Signal sig = render(rate_for_pitch(t, pitch));
  if (sig.size() > s3m::kMaxSampleBytes) {
    sig.resize(s3m::kMaxSampleBytes);
    synth::fade_out(sig, 400);
  }
  s3m::Sample s;
  s.name = name;
  s.file_name = dos_name(name);
  s.data = synth::to_unsigned8(sig);
  s.volume = static_cast<uint8_t>(volume);
  s.c4_speed = t.c4_speed;
  return add(std::move(s), 0);
}

}  // namespace music
