#include "synth/dsp_math.h"

namespace synth {

double sine(double turns) {
  // Reduce to [-0.5, 0.5) turns, then to [-0.25, 0.25] by symmetry.
  double t = turns - static_cast<double>(static_cast<long long>(turns));
  if (t >= 0.5) t -= 1.0;
  if (t < -0.5) t += 1.0;
  if (t > 0.25) t = 0.5 - t;
  if (t < -0.25) t = -0.5 - t;
  const double x = 2.0 * kPi * t;
  const double x2 = x * x;
  // Taylor series to x^17: error below 1e-15 on [-pi/2, pi/2].
  double term = x;
  double sum = x;
  for (int k = 1; k <= 8; ++k) {
    term *= -x2 / static_cast<double>((2 * k) * (2 * k + 1));
    sum += term;
  }
  return sum;
}

double expo(double x) {
  if (x < -700.0) return 0.0;
  constexpr double kLn2 = 0.69314718055994530942;
  const double kf = x / kLn2;
  long long k = static_cast<long long>(kf < 0 ? kf - 0.5 : kf + 0.5);
  const double r = x - static_cast<double>(k) * kLn2;  // |r| <= ln2/2
  double term = 1.0;
  double sum = 1.0;
  for (int n = 1; n <= 16; ++n) {
    term *= r / n;
    sum += term;
  }
  double scale = 1.0;
  const double two = k >= 0 ? 2.0 : 0.5;
  for (long long i = 0; i < (k >= 0 ? k : -k); ++i) scale *= two;
  return sum * scale;
}

double pow2(double x) { return expo(x * 0.69314718055994530942); }

double log_e(double x) {
  if (x <= 0.0) return -1e300;
  // x = m * 2^k with m in [1, 2); ln m by the atanh series.
  int k = 0;
  while (x >= 2.0) { x *= 0.5; ++k; }
  while (x < 1.0) { x *= 2.0; --k; }
  const double y = (x - 1.0) / (x + 1.0);
  const double y2 = y * y;
  double term = y;
  double sum = 0.0;
  for (int n = 1; n <= 41; n += 2) {
    sum += term / n;
    term *= y2;
  }
  return 2.0 * sum + k * 0.69314718055994530942;
}

double soft_clip(double x) {
  if (x > 3.0) return 1.0;
  if (x < -3.0) return -1.0;
  const double x2 = x * x;
  return x * (27.0 + x2) / (27.0 + 9.0 * x2);  // Pade approximant of tanh, exact 1 at 3
}

double pitch_hz(double pitch) { return 440.0 * pow2((pitch - 57.0) / 12.0); }

double decay_factor(double seconds, double rate) {
  // 60 dB = factor 1/1000 over seconds*rate samples.
  return expo(-6.907755278982137 / (seconds * rate));
}

}  // namespace synth
