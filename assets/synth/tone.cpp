/*
 * Builds a tone by adding up sine partials. Oscillators are first expanded into partials below
 * 0.48 of the sample rate, then the cutoff and amplitude envelopes are sampled once per block, and
 * each partial is read from a shared sine table with its gain interpolated between blocks. No
 * filter runs over the samples; the low-pass acts by scaling each partial. Drive, normalising and
 * the closing fade then work on the finished sum.
 */
#include "synth/tone.h"

#include <array>

#include "synth/dsp_math.h"
#include "synth/prng.h"

namespace synth {
namespace {

constexpr int kTableBits = 12;
constexpr int kTableSize = 1 << kTableBits;
constexpr size_t kBlock = 32;  // samples between two gain updates

// The extra last entry lets interpolation read i + 1 from the highest index, 4095.
const std::array<double, kTableSize + 1>& sine_table() {
  static const auto table = [] {
    std::array<double, kTableSize + 1> t{};
    for (int i = 0; i <= kTableSize; ++i) t[i] = sine(static_cast<double>(i) / kTableSize);
    return t;
  }();
  return table;
}

// A partial whose phase after n samples is (cycles * n / period) turns + phase.
struct Partial {
  uint64_t cycles;
  uint64_t period;
  double phase;  // turns
  double hz;
  double amp;
};

// Harmonic amplitude and sign of a waveform; 0 where it has none.
double harmonic_amp(Wave w, int h) {
  switch (w) {
    case Wave::kSine: return h == 1 ? 1.0 : 0.0;
    case Wave::kSaw: return 1.0 / h;
    case Wave::kSquare: return h % 2 ? 1.0 / h : 0.0;
    case Wave::kTriangle: return h % 2 ? ((h / 2) % 2 ? -1.0 : 1.0) / (static_cast<double>(h) * h) : 0.0;
    case Wave::kPulse25: return sine(0.125 * h) / h * 1.41421356;
    case Wave::kPulse12: return sine(0.0625 * h) / h * 2.0;
  }
  return 0.0;
}

// Response of the low-pass at one frequency. At the cutoff x is 1 and d is 1 / q^2, so two poles
// give a gain of q; the second section multiplies that by about 0.707.
double lowpass_gain(double hz, double cutoff, double q, int poles) {
  const double x = hz / cutoff;
  const double x2 = x * x;
  const double d = (1.0 - x2) * (1.0 - x2) + x2 / (q * q);
  double g2 = 1.0 / d;  // |H|^2 of one two-pole section
  if (poles == 4) g2 *= 1.0 / ((1.0 - x2) * (1.0 - x2) + 2.0 * x2);  // second section, Q 0.707
  // sqrt by Newton iterations from a good start.
  double g = g2 > 1.0 ? g2 : 1.0;
  for (int i = 0; i < 40; ++i) g = 0.5 * (g + g2 / g);
  return g;
}

}  // namespace

Tone render_tone(const ToneRecipe& s) {
  const double rate = s.rate;
  const size_t attack = s.loop ? samples_for(s.attack_s, rate) : 0;
  const size_t loop_len = s.loop ? samples_for(s.loop_s, rate) : 0;
  // The extra sample lies one whole loop after loop_begin, where each partial is back at the same
  // phase.
  const size_t length = s.loop ? attack + loop_len + 1 : samples_for(s.length_s, rate);
  const uint64_t period = s.loop ? loop_len : (1ull << 24);

  Prng prng(s.seed);
  std::vector<Partial> partials;
  for (const Oscillator& o : s.oscillators) {
    const double f0 = s.pitch_hz * pow2(o.semitones / 12.0 + o.cents / 1200.0);
    for (int h = 1; h * f0 < rate * 0.48; ++h) {
      const double a = harmonic_amp(o.wave, h) * o.level;
      // Drawn before the skip below, so silent harmonics use up a number too; swapping the two
      // would change later phases for the same seed.
      const double phase = o.random_phases ? prng.unit() : 0.0;
      if (a == 0.0) continue;
      const double hz = h * f0;
      // Rounds to whole cycles per period, which moves the pitch slightly: a one-second loop turns
      // 220.4 Hz into 220.
      const auto cycles = static_cast<uint64_t>(hz / rate * static_cast<double>(period) + 0.5);
      // A partial with no cycles would add only a constant offset.
      if (cycles == 0) continue;
      partials.push_back({cycles, period, phase, hz, a});
    }
  }

  // Cutoff and amplitude envelopes, sampled once per block.
  const size_t blocks = length / kBlock + 2;
  // Sample 64 of a 65-sample tone is in block 2 and interpolates towards block 3, hence the two
  // spare entries.
  std::vector<double> cutoff(blocks), amp(blocks);
  const double cut_len = s.loop ? static_cast<double>(attack) : s.cutoff_time_s * rate;
  const double rise = s.rise_s * rate;
  const double dk = s.loop ? 0.0 : decay_factor(s.decay_s, rate);
  for (size_t b = 0; b < blocks; ++b) {
    const double n = static_cast<double>(b * kBlock);
    double c = 0.0;  // 1 at the start, 0 once the cutoff has arrived
    if (n < cut_len) {
      c = 1.0 - n / cut_len;
      double p = c;
      // The curve is cut to a whole power: with 3.0, c = 0.5 becomes 0.125.
      for (int i = 1; i < static_cast<int>(s.cutoff_curve); ++i) p *= c;
      c = p;
    }
    cutoff[b] = s.cutoff_end_hz + (s.cutoff_start_hz - s.cutoff_end_hz) * c;
    double a;
    if (s.loop) {
      double e = n < attack ? 1.0 - n / attack : 0.0;
      a = s.sustain + (1.0 - s.sustain) * e * e;
    } else {
      a = expo(n * log_e(dk));
    }
    if (n < rise) a *= n / rise;
    amp[b] = a;
  }

  Signal out(length, 0.0);
  const auto& table = sine_table();
  std::vector<double> gain(blocks);
  for (const Partial& p : partials) {
    for (size_t b = 0; b < blocks; ++b) gain[b] = p.amp * amp[b] * lowpass_gain(p.hz, cutoff[b], s.resonance, s.filter_poles);
    const uint64_t phase_offset = static_cast<uint64_t>(p.phase * static_cast<double>(p.period));
    // Integer phase gathers no rounding error over long tones. Both acc and step stay below the
    // period, so one subtraction is enough to wrap.
    uint64_t acc = phase_offset % p.period;  // (cycles * n + offset) mod period
    const uint64_t step = p.cycles % p.period;
    for (size_t n = 0; n < length; ++n) {
      const double turns = static_cast<double>(acc) / static_cast<double>(p.period);
      const double pos = turns * kTableSize;
      const auto i = static_cast<size_t>(pos);
      const double frac = pos - static_cast<double>(i);
      const double v = table[i] + (table[i + 1] - table[i]) * frac;
      const size_t b = n / kBlock;
      const double t = static_cast<double>(n % kBlock) / kBlock;
      out[n] += v * (gain[b] + (gain[b + 1] - gain[b]) * t);
      acc += step;
      if (acc >= p.period) acc -= p.period;
    }
  }

  if (s.drive > 0.0) {
    // Levels the sum first, so the drive does not depend on how many partials were added.
    normalise(out, 1.0);
    for (double& v : out) v = soft_clip(v * (1.0 + s.drive));
  }
  normalise(out, 1.0);
  if (!s.loop) fade_out(out, samples_for(0.01, rate));
  return {std::move(out), attack};
}

}  // namespace synth
