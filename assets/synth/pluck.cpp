/*
 * Renders plucked strings and electric-piano-like tones. The string is a noise burst circulating
 * in a delay line whose length sets the pitch, losing brightness and level on each pass. The keyed
 * tone sums frequency-modulated voices, one or two per chord note, into one buffer. Both normalise
 * only once the sound is complete, then fade its ends.
 */
#include "synth/pluck.h"

#include "synth/dsp_math.h"
#include "synth/filters.h"
#include "synth/prng.h"

namespace synth {

Signal pluck(const PluckRecipe& k, double rate) {
  const size_t n = samples_for(k.length_s, rate);
  // At 44,100 Hz and pitch 441 the delay is 99.5, so len is 99, frac 0.5 and the all-pass
  // coefficient 1/3. len must be at least 1 for the modulo below, so pitch_hz may not exceed rate
  // / 1.5.
  const double delay = rate / k.pitch_hz - 0.5;  // the averaging filter adds half a sample
  const auto len = static_cast<size_t>(delay);
  const double frac = delay - static_cast<double>(len);
  // First-order all-pass tunes the fractional part of the delay.
  const double ap = (1.0 - frac) / (1.0 + frac);
  std::vector<double> line(len + 2, 0.0);
  Prng prng(k.seed);
  OnePole tone(rate, 800.0 + 9000.0 * k.brightness);
  for (size_t i = 0; i < line.size(); ++i) line[i] = tone.low(prng.bipolar());
  Signal s(n);
  size_t pos = 0;
  double prev = 0.0, ap_x = 0.0, ap_y = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double cur = line[pos];
    // Averaging neighbours dulls high partials first, while damping lowers all of them by the same
    // factor per pass.
    const double avg = 0.5 * (cur + prev) * k.damping;
    prev = cur;
    const double y = ap * avg + ap_x - ap * ap_y;
    ap_x = avg;
    ap_y = y;
    line[pos] = y;
    s[i] = cur;
    pos = (pos + 1) % len;
  }
  // Remove the excitation's offset.
  OnePole dc(rate, 20.0);
  for (double& v : s) v = dc.high(v);
  normalise(s, 1.0);
  fade_in(s, samples_for(0.0015, rate));
  fade_out(s, samples_for(0.05, rate));
  return s;
}

Signal fm_tone(const FmRecipe& k, double rate) {
  const size_t n = samples_for(k.length_s, rate);
  Signal s(n, 0.0);
  const double cd = decay_factor(k.decay_s, rate);
  const double id = decay_factor(k.index_decay_s, rate);
  const double td = decay_factor(0.08, rate);
  const int copies = k.detune_cents != 0.0 ? 2 : 1;
  for (double semis : k.chord) {
    for (int c = 0; c < copies; ++c) {
      // A detune of 10 cents places the copies at -5 and +5, so the pair beats around the true
      // pitch.
      const double cents = copies == 2 ? (c ? 0.5 : -0.5) * k.detune_cents : 0.0;
      const double f = k.pitch_hz * pow2(semis / 12.0 + cents / 1200.0);
      // Higher notes decay a little faster, as on real keys.
      const double decay = expo(log_e(cd) * (0.8 + 0.2 * f / k.pitch_hz));
      double pc = 0.0, pm = 0.0, pt = 0.0, a = 1.0, ix = 1.0, ta = 1.0;
      for (size_t i = 0; i < n; ++i) {
        pc += f / rate;
        pm += f * k.ratio / rate;
        pt += f * 14.0 / rate;
        pc -= static_cast<double>(static_cast<long>(pc));
        pm -= static_cast<double>(static_cast<long>(pm));
        pt -= static_cast<double>(static_cast<long>(pt));
        // sine takes turns, so the index in radians is divided by 2 pi. ix decays separately from
        // a, which lets the tone mellow as it rings.
        const double mod = k.index * ix * sine(pm) / (2.0 * kPi);
        s[i] += a * (sine(pc + mod) + k.tine * ta * sine(pt));
        a *= decay;
        ix *= id;
        ta *= td;
      }
    }
  }
  normalise(s, 1.0);
  fade_in(s, samples_for(0.002, rate));
  fade_out(s, samples_for(0.05, rate));
  return s;
}

}  // namespace synth
