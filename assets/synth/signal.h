// A sound under construction: floating-point samples at a known rate, and
// its conversion to the 8-bit unsigned form that S3M samples use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace synth {

using Signal = std::vector<double>;

inline size_t samples_for(double seconds, double rate) { return static_cast<size_t>(seconds * rate + 0.5); }

// Largest absolute value.
double peak(const Signal& s);
// Scales so that the peak is `target` (nothing for silence).
void normalise(Signal& s, double target = 1.0);
// Multiplies the last `count` samples by a falling half-cosine, ending at 0.
void fade_out(Signal& s, size_t count);
// Multiplies the first `count` samples by a rising half-cosine.
void fade_in(Signal& s, size_t count);
// Adds `b` scaled by `gain` into `a` from sample `at` (a grows as needed).
void mix_into(Signal& a, const Signal& b, double gain = 1.0, size_t at = 0);
// Drops the trailing samples whose magnitude stays below `threshold`.
void trim_tail(Signal& s, double threshold);
// 8-bit unsigned, 128 = 0; values are clipped to +-1.
std::vector<uint8_t> to_unsigned8(const Signal& s);

}  // namespace synth
