/*
 * Turns points in space and projects them to pixel positions in wrapping 32-bit fixed point. The
 * terms of the three angles come from angle_terms, rotate_points applies them to a list, and
 * project_points takes the turned points. No state is kept between calls: the table, its folding
 * and the constants arrive in the copy arguments.
 */
#include "parts/shared/rotation_1024/rotation.h"

#include <cassert>
#include <limits>

namespace rotation_1024 {

namespace {

constexpr unsigned kTurn = 1024;
constexpr unsigned kQuarter = 256;

// The quarter-wave table index of an angle of 0 to 1023.
unsigned fold_to_quarter(unsigned a) {
  // The cosine's size mirrors at each quarter, so angles 300 and 724 both read entry 212. Angle
  // 256 reads entry 256, so the table needs 257 entries.
  if (a <= 256) return a;
  if (a <= 512) return 512 - a;
  if (a <= 768) return a - 512;
  return 1024 - a;
}

Fixed quarter_magnitude(const CosineCopy& copy, unsigned a) {
  return static_cast<Fixed>(copy.table[fold_to_quarter(a)]);
}

Fixed whole_turn_cos(const CosineCopy& copy, unsigned a) {
  const unsigned i = a % kTurn;
  // The sign comes from the index because bit 15 cannot give it: entry 0 holds 65535, which sign
  // extension would turn into -1.
  const std::uint32_t high = (i >= 257 && i <= 767) ? 0xFFFF0000u : 0;
  return static_cast<Fixed>(high | copy.table[i]);
}

Fixed negated(Fixed v) { return static_cast<Fixed>(0u - static_cast<std::uint32_t>(v)); }

Fixed add(Fixed a, Fixed b) {
  return static_cast<Fixed>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
Fixed sub(Fixed a, Fixed b) {
  return static_cast<Fixed>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace

Fixed cos1024(const CosineCopy& copy, unsigned angle) {
  const unsigned a = angle % kTurn;
  if (copy.fold == CosineFold::whole_turn) return whole_turn_cos(copy, a);
  const Fixed m = quarter_magnitude(copy, a);
  return (a >= 256 && a <= 768) ? negated(m) : m;
}

Fixed sin1024(const CosineCopy& copy, unsigned angle) {
  const unsigned a = angle % kTurn;
  // Adding 768 steps back a quarter turn modulo 1024, so angle 256 reads entry 0.
  if (copy.fold == CosineFold::whole_turn) return whole_turn_cos(copy, a + 3 * kQuarter);
  const Fixed m = quarter_magnitude(copy, (a + kQuarter) % kTurn);
  // The entry lies a quarter turn ahead, where cosine is minus sine; only its size is used, so the
  // sign is chosen from the angle itself.
  return a >= 512 ? negated(m) : m;
}

AngleTerms angle_terms(const CosineCopy& copy, unsigned angle) {
  return {cos1024(copy, angle), sin1024(copy, angle)};
}

Point rotate_point(const RotationCopy& copy, const RotationTerms& t, const Point& p) {
  auto term = [&](const AngleTerms& at) {
    return copy.exchanges_sine_cosine ? AngleTerms{at.sin, at.cos} : at;
  };
  const AngleTerms a = term(t.a), b = term(t.b), c = term(t.c);
  const Fixed y1 = add(fixed_mul(a.cos, p.y), fixed_mul(a.sin, p.z));
  const Fixed z1 = sub(fixed_mul(a.sin, p.y), fixed_mul(a.cos, p.z));
  const Fixed x2 = add(fixed_mul(b.cos, p.x), fixed_mul(b.sin, z1));
  const Fixed z2 = sub(fixed_mul(b.sin, p.x), fixed_mul(b.cos, z1));
  const Fixed x3 = sub(fixed_mul(c.cos, x2), fixed_mul(c.sin, y1));
  const Fixed y3 = add(fixed_mul(c.sin, x2), fixed_mul(c.cos, y1));
  return {x3, y3, z2};
}

void rotate_points(const RotationCopy& copy, const RotationTerms& terms, std::span<const Point> from,
                   std::span<Point> to) {
  // Each result is complete before it is stored, so both spans may be the same list.
  assert(to.size() >= from.size());
  for (std::size_t i = 0; i < from.size(); ++i) to[i] = rotate_point(copy, terms, from[i]);
}

std::int16_t projected_offset(Fixed value, Fixed divisor) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  // 1.0 over a divisor of 512.0 gives q = 8000h, half a pixel in 16.16, which the final rounding
  // lifts to 1; -1.0 gives 0.
  const std::int64_t dividend = static_cast<std::int64_t>(value) * (std::int64_t{1} << 24);
  std::int64_t q;
  if (divisor == 0) {
    q = value > 0 ? kMax : (value < 0 ? kMin : 0);
  } else {
    q = dividend / divisor;
    if (q > kMax) q = kMax;
    if (q < kMin) q = kMin;
  }
  return static_cast<std::int16_t>(static_cast<std::uint16_t>((q + 0x8000) >> 16));
}

ScreenPoint project_point(const ProjectionCopy& copy, const Point& p) {
  const Fixed divisor = add(p.z, copy.depth_offset);
  const auto column = static_cast<std::int16_t>(copy.centre_column + projected_offset(p.x, divisor));
  // Subtracted because rows grow downward: a positive offset lands above the centre.
  const auto row = static_cast<std::int16_t>(copy.centre_row - projected_offset(p.y, divisor));
  return {column, row};
}

void project_points(const ProjectionCopy& copy, std::span<const Point> from, std::span<ScreenPoint> to) {
  assert(to.size() >= from.size());
  for (std::size_t i = 0; i < from.size(); ++i) to[i] = project_point(copy, from[i]);
}

}  // namespace rotation_1024
