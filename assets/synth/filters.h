// Small time-domain filters for shaping noise and oscillators.
#pragma once

namespace synth {

// State-variable filter (trapezoidal integration): stable at any cutoff
// below the Nyquist rate; gives low-, band- and high-pass at once.
class StateVariableFilter {
 public:
  StateVariableFilter(double rate, double cutoff_hz, double q) : rate_(rate) { set(cutoff_hz, q); }
  void set(double cutoff_hz, double q);
  struct Out {
    double low, band, high;
  };
  Out step(double x);
  double low(double x) { return step(x).low; }
  double band(double x) { return step(x).band; }
  double high(double x) { return step(x).high; }

 private:
  double rate_;
  double g_ = 0, k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0;
  double ic1_ = 0, ic2_ = 0;
};

// First-order low-pass and high-pass.
class OnePole {
 public:
  OnePole(double rate, double cutoff_hz);
  double low(double x) {
    z_ += a_ * (x - z_);
    return z_;
  }
  double high(double x) { return x - low(x); }

 private:
  double a_;
  double z_ = 0.0;
};

}  // namespace synth
