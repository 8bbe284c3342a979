/*
 * Renders single percussion hits sample by sample from oscillators, seeded noise and small
 * filters. Each builder sizes its buffer from the recipe's length, shapes the sources with
 * envelopes and hands the result to one shared finishing step. Most envelopes start at 1 and are
 * multiplied by a constant factor per sample, which gives an exponential decay without calling
 * expo in the loop. Filter and noise state belongs to one call, and the order of noise draws is
 * part of the resulting sound.
 */
#include "synth/drums.h"

#include "synth/dsp_math.h"
#include "synth/filters.h"
#include "synth/prng.h"

namespace synth {
namespace {

// The fade comes after the normalising, so its 4 ms ramp is not scaled up again and the hit ends
// quietly instead of with a click.
Signal finish(Signal s, double rate) {
  normalise(s, 1.0);
  fade_out(s, samples_for(0.004, rate));
  return s;
}

}  // namespace

Signal kick(const KickRecipe& k, double rate) {
  const size_t n = samples_for(k.length_s, rate);
  Signal s(n);
  Prng prng(k.seed);
  const double body = decay_factor(k.decay_s, rate);
  const double pitch = decay_factor(k.pitch_time_s, rate);
  const double click_decay = decay_factor(0.006, rate);
  OnePole click_tone(rate, 4000.0);
  double phase = 0.0, a = 1.0, p = 1.0, c = 1.0;
  for (size_t i = 0; i < n; ++i) {
    // p falls to 1/1000 over pitch_time_s. With the defaults the pitch starts at 180 Hz, is near
    // 52 Hz after 22.5 ms and about 48.1 Hz after 45 ms.
    const double hz = k.end_hz + (k.start_hz - k.end_hz) * p;
    phase += hz / rate;
    if (phase >= 1.0) phase -= 1.0;
    double v = sine(phase) * a;
    // With drive 1.5 a full-scale peak enters as 2.5 and leaves as about 0.998, which flattens the
    // wave. The click is added afterwards, so it stays unsaturated and keeps its own level.
    v = soft_clip(v * (1.0 + k.drive));
    v += k.click * c * click_tone.low(prng.bipolar());
    s[i] = v;
    a *= body;
    p *= pitch;
    c *= click_decay;
  }
  return finish(std::move(s), rate);
}

Signal snare(const SnareRecipe& k, double rate) {
  const size_t n = samples_for(k.length_s, rate);
  Signal s(n);
  Prng prng(k.seed);
  OnePole hp(rate, k.noise_low_hz);
  OnePole lp(rate, k.noise_high_hz);
  const double bd = decay_factor(k.body_decay_s, rate);
  const double nd = decay_factor(k.noise_decay_s, rate);
  double phase = 0.0, a = 1.0, b = 1.0;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    // The body starts half as high again, 277.5 Hz for the default 185, and drops back with a 10
    // ms time constant.
    const double hz = k.body_hz * (1.0 + 0.5 * expo(-t / 0.01));
    phase += hz / rate;
    if (phase >= 1.0) phase -= 1.0;
    const double body = (sine(phase) + 0.4 * sine(phase * 1.5 + 0.1)) * a * k.body_level;
    // High-pass then low-pass leaves the band between the two cutoffs, 900 to 9000 Hz by default.
    const double rattle = lp.low(hp.high(prng.bipolar())) * b * k.noise_level * 2.0;
    s[i] = soft_clip((body + rattle) * (1.0 + k.drive));
    a *= bd;
    b *= nd;
  }
  return finish(std::move(s), rate);
}

Signal clap(const ClapRecipe& k, double rate) {
  const size_t n = samples_for(k.length_s, rate);
  Signal s(n);
  Prng prng(k.seed);
  StateVariableFilter bp(rate, k.centre_hz, k.q);
  const double tail = decay_factor(k.tail_decay_s, rate);
  const double burst = decay_factor(0.012, rate);
  const size_t spacing = samples_for(k.spacing_s, rate);
  double env_tail = 0.0, env_burst = 0.0;
  for (size_t i = 0; i < n; ++i) {
    // With the defaults, bursts restart at 0, 11, 22 and 33 ms and the tail enters at 44 ms. Each
    // burst has fallen to about 0.002 by the next, so the strokes stay separate. The spacing test
    // also guards the modulo against zero.
    if (spacing > 0 && i % spacing == 0 && static_cast<int>(i / spacing) < k.bursts) env_burst = 1.0;
    if (spacing > 0 && i == spacing * k.bursts) env_tail = 0.8;
    const double env = env_burst + env_tail;
    s[i] = bp.band(prng.bipolar()) * env;
    env_burst *= burst;
    env_tail *= tail;
  }
  return finish(std::move(s), rate);
}

Signal hat(const HatRecipe& k, double rate) {
  static const double kPartials[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
  const size_t n = samples_for(k.length_s, rate);
  Signal s(n);
  Prng prng(k.seed);
  StateVariableFilter hp(rate, k.low_cut_hz, 0.9);
  // A second high-pass at 0.8 of the cutoff, 5600 Hz by default, steepens the slope below the
  // first.
  StateVariableFilter hp2(rate, k.low_cut_hz * 0.8, 0.7);
  const double d = decay_factor(k.decay_s, rate);
  double phases[6] = {};
  double a = 1.0;
  for (size_t i = 0; i < n; ++i) {
    double metal = 0.0;
    for (int j = 0; j < 6; ++j) {
      // At tone_hz 1 the fundamentals lie between 821 and 3200 Hz, well below the default 7000 Hz
      // cutoff, so mainly the upper harmonics of the squares are heard.
      phases[j] += kPartials[j] * 4.0 * k.tone_hz / rate;
      // Drops all whole turns, so the phase stays in range even if a step exceeds one turn.
      phases[j] -= static_cast<double>(static_cast<long>(phases[j]));
      metal += phases[j] < 0.5 ? 1.0 : -1.0;
    }
    const double x = k.metal * metal / 6.0 + (1.0 - k.metal) * prng.bipolar();
    s[i] = hp2.high(hp.high(x)) * a;
    a *= d;
  }
  // Fading in before finish lets the peak be measured on the final attack; done later, it could
  // pull the peak below full level.
  fade_in(s, samples_for(0.0008, rate));
  return finish(std::move(s), rate);
}

Signal cymbal(const CymbalRecipe& k, double rate) {
  static const double kPartials[8] = {287.0, 431.0, 567.0, 743.0, 911.0, 1123.0, 1379.0, 1601.0};
  const size_t n = samples_for(k.length_s, rate);
  Signal s(n);
  Prng prng(k.seed);
  StateVariableFilter hp(rate, k.low_cut_hz, 0.8);
  const double d = decay_factor(k.decay_s, rate);
  const double fast = decay_factor(0.15, rate);
  double phases[8] = {};
  double a = 1.0, f = 1.0;
  for (size_t i = 0; i < n; ++i) {
    double metal = 0.0;
    for (int j = 0; j < 8; ++j) {
      phases[j] += kPartials[j] * 3.0 * k.shimmer_hz / rate;
      phases[j] -= static_cast<double>(static_cast<long>(phases[j]));
      metal += phases[j] < 0.5 ? 1.0 : -1.0;
    }
    const double x = 0.35 * metal / 8.0 + 0.65 * prng.bipolar();
    // The slow part sustains the ring while the fast part, gone after about 150 ms, marks the
    // strike. Together they start at 1.2, which finish scales back.
    s[i] = hp.high(x) * (0.7 * a + 0.5 * f);
    a *= d;
    f *= fast;
  }
  fade_in(s, samples_for(0.001, rate));
  fade_out(s, samples_for(0.3, rate));
  return finish(std::move(s), rate);
}

Signal tom(const TomRecipe& k, double rate) {
  const size_t n = samples_for(k.length_s, rate);
  Signal s(n);
  Prng prng(k.seed);
  OnePole lp(rate, 3000.0);
  const double d = decay_factor(k.decay_s, rate);
  const double pd = decay_factor(0.12, rate);
  const double nd = decay_factor(0.03, rate);
  double phase = 0.0, a = 1.0, p = 1.0, na = 1.0;
  for (size_t i = 0; i < n; ++i) {
    phase += (k.end_hz + (k.start_hz - k.end_hz) * p) / rate;
    if (phase >= 1.0) phase -= 1.0;
    // The noise bypasses the clipper, so the tone's saturation does not modulate it.
    s[i] = soft_clip(1.6 * sine(phase) * a) + k.noise * na * lp.low(prng.bipolar());
    a *= d;
    p *= pd;
    na *= nd;
  }
  return finish(std::move(s), rate);
}

Signal block(const BlockRecipe& k, double rate) {
  const size_t n = samples_for(k.length_s, rate);
  Signal s(n);
  Prng prng(k.seed);
  StateVariableFilter r1(rate, k.hz, 12.0);
  // Without a second resonance the filter still needs a valid cutoff, so it borrows hz; its output
  // is then never mixed in.
  StateVariableFilter r2(rate, k.second_hz > 0 ? k.second_hz : k.hz, 10.0);
  const double d = decay_factor(k.decay_s, rate);
  const double nd = decay_factor(0.004, rate);
  double a = 1.0, na = 1.0;
  for (size_t i = 0; i < n; ++i) {
    // A pulse of three samples sets the resonators ringing. Being counted in samples, it gets
    // shorter in time at higher rates.
    const double exc = (i < 3 ? 1.0 : 0.0) + k.noise * na * prng.bipolar();
    double v = r1.band(exc);
    if (k.second_hz > 0) v += 0.7 * r2.band(exc);
    s[i] = v * a;
    a *= d;
    na *= nd;
  }
  return finish(std::move(s), rate);
}

Signal shaker(const ShakerRecipe& k, double rate) {
  const size_t n = samples_for(k.length_s, rate);
  Signal s(n);
  Prng prng(k.seed);
  StateVariableFilter bp(rate, k.centre_hz, 1.5);
  const size_t rise = samples_for(k.rise_s, rate);
  const double d = decay_factor(k.decay_s, rate);
  double a = 1.0;
  for (size_t i = 0; i < n; ++i) {
    // The ramp climbs linearly from 0, and the decay stays at 1 until it ends, so the two join
    // without a jump. A rise of 0 samples never reaches the division.
    double env = i < rise ? static_cast<double>(i) / rise : a;
    if (i >= rise) a *= d;
    s[i] = bp.band(prng.bipolar()) * env;
  }
  return finish(std::move(s), rate);
}

Signal noise_sweep(const SweepRecipe& k, double rate) {
  const size_t n = samples_for(k.length_s, rate);
  Signal s(n);
  Prng prng(k.seed);
  StateVariableFilter bp(rate, k.from_hz, k.q);
  // Sweeping the logarithm covers equal musical intervals in equal times: 300 to 9000 Hz passes
  // about 1643 Hz halfway. Both frequencies must be positive.
  const double ratio = log_e(k.to_hz / k.from_hz);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / n;
    // Retuning every 16 samples saves most of the expo and coefficient work; set leaves the
    // filter's memory alone, so the sound continues across each change.
    if (i % 16 == 0) bp.set(k.from_hz * expo(ratio * t), k.q);
    const double env = k.swell ? t * t : (1.0 - t) * (1.0 - t);
    s[i] = bp.band(prng.bipolar()) * env;
  }
  fade_in(s, samples_for(0.01, rate));
  return finish(std::move(s), rate);
}

}  // namespace synth
