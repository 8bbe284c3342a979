#include "music/tuning.h"

#include "s3m/module.h"
#include "s3m/player_pitch.h"
#include "synth/dsp_math.h"

namespace music {
namespace {

// Cents of a ratio close to 1: 1200/ln2 * ln r, ln r by two atanh terms.
double cents_of_ratio(double r) {
  const double y = (r - 1.0) / (r + 1.0);
  return 1731.2340490667560 * 2.0 * (y + y * y * y / 3.0);
}

double model_rate(uint32_t c4, int note) { return c4 * synth::pow2((note - 48) / 12.0); }

// Mean and worst spread (cents) of the played notes lo..hi against the model.
void spread(uint32_t c4, int lo, int hi, double give_up, double& mean, double& worst) {
  double dev[128];
  double sum = 0.0;
  for (int n = lo; n <= hi; ++n) {
    dev[n - lo] = cents_of_ratio(s3m::played_rate_hz(s3m::note_byte(n), c4) / model_rate(c4, n));
    sum += dev[n - lo];
  }
  mean = sum / (hi - lo + 1);
  worst = 0.0;
  for (int n = lo; n <= hi && worst < give_up; ++n) {
    const double d = dev[n - lo] - mean;
    worst = d > worst ? d : (-d > worst ? -d : worst);
  }
}

}  // namespace

Tuning choose_tuning(int low, int high, double max_rate) {
  Tuning best;
  best.worst_cents = 1e9;
  for (int transpose = 96; transpose >= -48; transpose -= 12) {
    const int lo = low + transpose, hi = high + transpose;
    if (lo < 0 || hi > 8 * 12 + 11) continue;
    for (uint32_t c4 = 32767; c4 >= 6992; --c4) {
      if (model_rate(c4, hi) > max_rate || model_rate(c4, lo) < 8000.0) continue;
      double mean, worst;
      spread(c4, lo, hi, best.worst_cents, mean, worst);
      if (worst < best.worst_cents - 0.05)  // near ties keep the higher rate found first
        best = {c4, transpose, c4 * synth::pow2(mean / 1200.0), worst};
    }
  }
  return best;
}

double rate_for_pitch(const Tuning& t, double pitch) {
  return t.rate_at_c4 * synth::pow2((pitch + t.transpose - 48.0) / 12.0);
}

Tuning drum_tuning(int pitch, double rate) {
  // Played rate is about c4 * 2^((pitch - 48) / 12).
  const double c4f = rate / synth::pow2((pitch - 48) / 12.0);
  uint32_t c4 = static_cast<uint32_t>(c4f + 0.5);
  if (c4 < 6992) c4 = 6992;
  if (c4 > 32767) c4 = 32767;
  Tuning t;
  t.c4_speed = c4;
  t.transpose = 0;
  const double played = s3m::played_rate_hz(s3m::note_byte(pitch), c4);
  t.rate_at_c4 = played / synth::pow2((pitch - 48) / 12.0);
  return t;
}

}  // namespace music
