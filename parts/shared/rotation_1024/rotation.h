#pragma once
#include <cstdint>
#include <span>

// The small 3D pipeline of the parts that turn in 1024 steps (window cube,
// three lights, letter quads): cosine and sine on a stored table, three fixed
// rotations of fixed_16_16 points, and a perspective projection. Each part
// calls these routines with its own copy's table and constants (copies.h).
namespace rotation_1024 {

using Fixed = std::int32_t;  // fixed_16_16: 16 integer bits, 16 fraction bits

constexpr Fixed to_fixed(int whole) { return static_cast<Fixed>(static_cast<std::uint32_t>(whole) << 16); }

// floor(p * q / 65536) of the 64-bit product, kept to 32 bits.
constexpr Fixed fixed_mul(Fixed p, Fixed q) {
  return static_cast<Fixed>((static_cast<std::int64_t>(p) * q) >> 16);
}

struct Point {
  Fixed x = 0, y = 0, z = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct ScreenPoint {
  std::int16_t column = 0, row = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

enum class CosineFold : std::uint8_t {
  // 257 entries of a quarter wave, mirrored by quadrant, the sign from the
  // quadrant (window cube, three lights).
  quarter_wave,
  // A whole turn indexed directly; the high word is FFFFh for entries 257 to
  // 767, whatever the stored word (letter quads).
  whole_turn,
};

// A part's copy of cos1024/sin1024: its table and how the table is read.
struct CosineCopy {
  std::span<const std::uint16_t> table;
  CosineFold fold = CosineFold::quarter_wave;
};

// The angle is reduced modulo 1024 first.
Fixed cos1024(const CosineCopy& copy, unsigned angle);
Fixed sin1024(const CosineCopy& copy, unsigned angle);

struct AngleTerms {
  Fixed cos = 0, sin = 0;
  friend bool operator==(const AngleTerms&, const AngleTerms&) = default;
};

// The terms of one frame's three rotations: a turns the y-z plane first, b the
// x-z plane, c the x-y plane last.
struct RotationTerms {
  AngleTerms a, b, c;
  friend bool operator==(const RotationTerms&, const RotationTerms&) = default;
};

AngleTerms angle_terms(const CosineCopy& copy, unsigned angle);

// A part's copy of rotate_points.
struct RotationCopy {
  // Multiplies by each angle's sine where the standard rotation takes its
  // cosine and the reverse (letter quads): the same as turning by 256 - t.
  bool exchanges_sine_cosine = false;
};

// The three rotations of one point, every product floored on its own:
//   y1 = cA y + sA z,   z1 = sA y - cA z
//   x2 = cB x + sB z1,  z2 = sB x - cB z1
//   x3 = cC x2 - sC y1, y3 = sC x2 + cC y1    result (x3, y3, z2)
// The first two steps reflect z, so all angles 0 give the identity (scaled by
// the table's value at 0).
Point rotate_point(const RotationCopy& copy, const RotationTerms& terms, const Point& p);

// rotate_point over a list; `to` must hold at least `from.size()` points.
void rotate_points(const RotationCopy& copy, const RotationTerms& terms, std::span<const Point> from,
                   std::span<Point> to);

// A part's copy of project_points.
struct ProjectionCopy {
  Fixed depth_offset = 0;  // added to Z: the divisor is Z + depth_offset
  std::int16_t centre_column = 128;
  std::int16_t centre_row = 120;
};

// Focal length 256 (2^24 in the dividend). q = X 2^24 / (Z + depth_offset),
// truncated toward zero; column = centre + ((q + 8000h) >> 16), row =
// centre_row - the same of Y, both kept to 16 bits (halves round up).
// A divisor of 0, or a quotient beyond 32 bits, saturates q to the 32-bit
// limit of its sign instead of faulting.
ScreenPoint project_point(const ProjectionCopy& copy, const Point& p);

void project_points(const ProjectionCopy& copy, std::span<const Point> from, std::span<ScreenPoint> to);

// One projected coordinate's offset from the centre: ((q + 8000h) >> 16) of
// q = value 2^24 / divisor, kept to 16 bits.
std::int16_t projected_offset(Fixed value, Fixed divisor);

}  // namespace rotation_1024
