// Elementary functions built from + - * / only, so that every generated sound
// is bit-identical whatever maths library the build links.
#pragma once

namespace synth {

constexpr double kPi = 3.14159265358979323846;

// sin(2 pi turns).
double sine(double turns);
// cos(2 pi turns).
inline double cosine(double turns) { return sine(turns + 0.25); }
// e^x.
double expo(double x);
// 2^x.
double pow2(double x);
// Natural logarithm, x > 0.
double log_e(double x);
// Smooth saturation, tanh-like: odd, monotonic, limit +-1.
double soft_clip(double x);
// Equal-tempered frequency of pitch p (semitones from C-0; A-4 = 57 = 440 Hz).
double pitch_hz(double pitch);
// Per-sample multiplier that decays by 60 dB in `seconds` at `rate`.
double decay_factor(double seconds, double rate);

}  // namespace synth
