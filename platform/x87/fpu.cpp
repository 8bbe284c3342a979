/*
 * Keeps an x87 register stack in eight long doubles used as a ring. Loads go through push, which
 * moves the top index down, and pops move it up; depth_ alone tells which registers are in use.
 * Operations on ST(0) ask need first, and faults are left in the status word rather than reported
 * to the caller.
 */
#include "platform/x87/fpu.h"

#include <cmath>

#include "platform/x87/sine.h"

namespace x87 {

namespace {

constexpr long double kPi = 0x3.243F6A8885A308D313198A2E0370734p0L;  // rounded to 64 bits on load
constexpr long double kSineLimit = 0x1p63L;

// Rounds to an integral value by the control word's rounding field, in
// long double: no change of the host's own rounding mode.
long double round_integral(long double v, Rounding mode) {
  const long double down = std::floor(v);
  switch (mode) {
    case Rounding::down: return down;
    case Rounding::up: return std::ceil(v);
    case Rounding::toward_zero: return std::trunc(v);
    case Rounding::nearest: break;
  }
  const long double fraction = v - down;  // exact for |v| < 2^63
  if (fraction > 0.5L) return down + 1.0L;
  if (fraction < 0.5L) return down;
  // For -2.5, down is -3 and the fraction 0.5; fmod(-3, 2) is -1, so the result is -2.
  return std::fmod(down, 2.0L) == 0.0L ? down : down + 1.0L;  // a tie goes to even
}

}  // namespace

long double indefinite() { return -std::numeric_limits<long double>::quiet_NaN(); }

void Fpu::finit() {
  control_ = kDefaultControl;
  status_ = 0;
  top_index_ = 0;
  depth_ = 0;
  regs_.fill(0.0L);
}

// TOP lives in top_index_ and is merged in only here: one push after finit gives 3800h.
std::uint16_t Fpu::status_word() const {
  return static_cast<std::uint16_t>((status_ & ~(7u << kTopShift)) | (top_index_ << kTopShift));
}

long double Fpu::st(int i) const {
  if (i < 0 || i >= depth_) return indefinite();
  return regs_[static_cast<std::size_t>((top_index_ + i) & 7)];
}

void Fpu::push(long double v) {
  // Adding 7 modulo 8 steps back one register. On overflow the top still moves, so the deepest
  // value is overwritten and depth_ stays 8.
  top_index_ = (top_index_ + 7) & 7;
  if (depth_ == 8) {  // the register to load is in use: stack overflow
    status_ |= kInvalid | kStackFault | kC1;
    top() = indefinite();
    return;
  }
  ++depth_;
  top() = v;
}

// On false the caller must leave before using top(), which does not check depth_.
bool Fpu::need(int count) {
  if (depth_ >= count) return true;
  status_ = static_cast<std::uint16_t>((status_ | kInvalid | kStackFault) & ~kC1);
  return false;
}

void Fpu::fldpi() { push(kPi); }
void Fpu::fld(long double value) { push(value); }
void Fpu::fild(std::int32_t value) { push(static_cast<long double>(value)); }

void Fpu::fimul(std::int32_t value) {
  if (!need(1)) return;
  top() *= static_cast<long double>(value);
}

void Fpu::fidiv(std::int32_t value) {
  if (!need(1)) return;
  if (value == 0) {
    const long double v = top();
    if (v == 0.0L || std::isnan(v)) {
      status_ |= kInvalid;
      top() = indefinite();
    } else {
      status_ |= kZeroDivide;
      // An integer zero has no sign, so the dividend alone decides the infinity's.
      top() = std::signbit(v) ? -HUGE_VALL : HUGE_VALL;
    }
    return;
  }
  top() /= static_cast<long double>(value);
}

void Fpu::fsin() {
  if (!need(1)) return;
  long double& v = top();
  status_ &= static_cast<std::uint16_t>(~kC2);
  if (std::isnan(v)) return;
  if (std::isinf(v)) {
    status_ |= kInvalid;
    v = indefinite();
    return;
  }
  if (std::fabs(v) >= kSineLimit) {  // out of range: operand kept, C2 set
    status_ |= kC2;
    return;
  }
  v = extended_sine(v);
}

std::int32_t Fpu::fistp() {
  std::int32_t result = INT32_MIN;  // the integer indefinite
  if (!need(1)) return result;
  const long double v = top();
  if (std::isnan(v) || std::isinf(v)) {
    status_ |= kInvalid;
  } else {
    const long double r = round_integral(v, rounding());
    // Tested after rounding and before the cast, which is undefined out of range: to nearest,
    // 2147483647.4 fits but 2147483647.5 becomes 2147483648 and is invalid.
    if (r < -2147483648.0L || r > 2147483647.0L)
      status_ |= kInvalid;
    else
      result = static_cast<std::int32_t>(r);
  }
  // The operand is popped even when the store was invalid.
  fstp();
  return result;
}

long double Fpu::fstp() {
  if (!need(1)) return indefinite();
  const long double v = top();
  top_index_ = (top_index_ + 1) & 7;
  --depth_;
  return v;
}

}  // namespace x87
