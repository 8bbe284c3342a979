/*
 * Computes filter coefficients from cutoff and sample rate, and advances the state-variable filter
 * by one sample per call; asking it for two outputs through separate calls would advance it twice.
 */
#include "synth/filters.h"

#include "synth/dsp_math.h"

namespace synth {

void StateVariableFilter::set(double cutoff_hz, double q) {
  double turns = cutoff_hz / rate_ / 2.0;  // pi * fc / fs, in turns of 2 pi
  // 0.24 turns caps the cutoff at 0.48 of the rate; at 0.25 the cosine below would reach zero.
  if (turns > 0.24) turns = 0.24;
  if (turns < 1e-6) turns = 1e-6;
  g_ = sine(turns) / cosine(turns);
  k_ = 1.0 / q;
  a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
  a2_ = g_ * a1_;
  a3_ = g_ * a2_;
}

StateVariableFilter::Out StateVariableFilter::step(double x) {
  const double v3 = x - ic2_;
  const double v1 = a1_ * ic1_ + a2_ * v3;
  const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
  ic1_ = 2.0 * v1 - ic1_;
  ic2_ = 2.0 * v2 - ic2_;
  return {v2, v1, x - k_ * v1 - v2};
}

OnePole::OnePole(double rate, double cutoff_hz) {
  a_ = 1.0 - expo(-2.0 * kPi * cutoff_hz / rate);
}

}  // namespace synth
