#pragma once

// The sine of the floating-point unit, computed from + - * on long double:
// reduction by a three-part pi/2 (exact products for quotients below 2^35),
// then series for the sine or cosine of the rest (|r| <= pi/4) carried far
// enough that truncation stays far below the last place.
namespace x87 {

// Valid for |x| < 2^63; the caller handles larger operands.
long double extended_sine(long double x);

}  // namespace x87
