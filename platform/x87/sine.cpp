#include "platform/x87/sine.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace x87 {

namespace {

// pi/2 in three parts: 29 significant bits, 28 more, then the next 64,
// rounded. Products of the first two with a quotient below 2^35 are exact.
constexpr long double kHalfPi1 = 0x1.921FB54p0L;
constexpr long double kHalfPi2 = 0x0.0000000442D184p0L;
constexpr long double kHalfPi3 = 0x0.0000000000000069898CC51701B83Ap0L;
constexpr long double kTwoOverPi = 0x0.A2F9836E4E441529FC2757D1F534DDC0p0L;

constexpr long double inverse_factorial(int n) {
  long double f = 1.0L;
  for (int i = 2; i <= n; ++i) f *= static_cast<long double>(i);
  return 1.0L / f;
}

// The series' coefficients, highest power first: (-1)^k / (2k+1)! for the
// sine from r^27 down to r^3, (-1)^k / (2k)! for the cosine from r^26 down.
template <int kFirst>
constexpr std::array<long double, 13> coefficients() {
  std::array<long double, 13> c{};
  for (int i = 0; i < 13; ++i) {
    const int n = kFirst - 2 * i;
    c[static_cast<std::size_t>(i)] = (n / 2) % 2 ? -inverse_factorial(n) : inverse_factorial(n);
  }
  return c;
}
constexpr auto kSine = coefficients<27>();
constexpr auto kCosine = coefficients<26>();

// Horner in z = r^2 over one coefficient list.
long double horner(const std::array<long double, 13>& c, long double z) {
  long double p = 0.0L;
  for (long double k : c) p = k + z * p;
  return p;
}

// sin r for |r| <= pi/4.
long double sine_series(long double r) {
  const long double z = r * r;
  return r + r * (z * horner(kSine, z));
}

// cos r for |r| <= pi/4.
long double cosine_series(long double r) { return 1.0L + r * r * horner(kCosine, r * r); }

}  // namespace

long double extended_sine(long double x) {
  const long double k = std::floor(x * kTwoOverPi + 0.5L);
  const long double r = ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
  const auto quadrant = static_cast<std::int64_t>(k) & 3;
  switch (quadrant) {
    case 0: return sine_series(r);
    case 1: return cosine_series(r);
    case 2: return -sine_series(r);
    default: return -cosine_series(r);
  }
}

}  // namespace x87
