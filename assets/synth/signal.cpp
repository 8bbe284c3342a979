/*
 * Edits sample buffers in place for level, fades, mixing and length, and finally copies them into
 * bytes.
 */
#include "synth/signal.h"

#include "synth/dsp_math.h"

namespace synth {

double peak(const Signal& s) {
  double p = 0.0;
  for (double v : s) p = v > p ? v : (-v > p ? -v : p);
  return p;
}

void normalise(Signal& s, double target) {
  const double p = peak(s);
  // Silent and empty signals have peak 0, which the division below could not take.
  if (p <= 0.0) return;
  const double g = target / p;
  for (double& v : s) v *= g;
}

void fade_out(Signal& s, size_t count) {
  if (count > s.size()) count = s.size();
  const size_t start = s.size() - count;
  // Counting from i + 1 puts the last sample at exactly half a turn, so a count of 4 gives gains
  // of about 0.85, 0.5, 0.15 and 0.
  for (size_t i = 0; i < count; ++i) s[start + i] *= 0.5 + 0.5 * cosine(0.5 * (i + 1) / static_cast<double>(count));
}

void fade_in(Signal& s, size_t count) {
  if (count > s.size()) count = s.size();
  for (size_t i = 0; i < count; ++i) s[i] *= 0.5 - 0.5 * cosine(0.5 * i / static_cast<double>(count));
}

void mix_into(Signal& a, const Signal& b, double gain, size_t at) {
  if (a.size() < at + b.size()) a.resize(at + b.size(), 0.0);
  for (size_t i = 0; i < b.size(); ++i) a[at + i] += gain * b[i];
}

void trim_tail(Signal& s, double threshold) {
  size_t end = s.size();
  while (end > 0 && s[end - 1] < threshold && s[end - 1] > -threshold) --end;
  s.resize(end);
}

std::vector<uint8_t> to_unsigned8(const Signal& s) {
  std::vector<uint8_t> out(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    double v = s[i] * 127.0;
    v = v > 127.0 ? 127.0 : (v < -127.0 ? -127.0 : v);
    // The cast truncates towards zero, so the half is added away from zero: -0.5 becomes -63.5,
    // then -64, then byte 64.
    const long q = static_cast<long>(v < 0 ? v - 0.5 : v + 0.5);
    out[i] = static_cast<uint8_t>(128 + q);
  }
  return out;
}

}  // namespace synth
