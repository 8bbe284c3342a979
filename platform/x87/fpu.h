#pragma once
#include <array>
#include <cstdint>
#include <limits>

// The 387 floating-point unit, as far as the programs use it.
//
// Precision model. Each register holds a `long double`; on x86-64, where this
// project runs, that is the unit's own 80-bit extended format (64-bit
// significand, 15-bit exponent), so loads, integer multiplies and divides
// round exactly as the unit does with its default control word: precision
// control 64 bits, round to nearest even. The precision-control field is kept
// in the control word but arithmetic always runs at 64 bits; the
// rounding-control field governs the integer stores (fistp) only, arithmetic
// always rounds to nearest. fsin is computed by this library itself (sine.h)
// from + - * only, so the same build gives the same bits on every machine:
// within a few units in the last place of the true sine for arguments below
// about 2^32, like the unit's own fsin, which for |x| >= 2^63 leaves the
// operand unchanged and sets C2.
//
// Faults are masked, as after FNINIT: an invalid operation (stack overflow or
// underflow, an integer store out of range) sets its status bit and delivers
// the unit's default answer (the indefinite NaN, the integer indefinite
// 80000000h); a division by zero sets ZE and gives an infinity.
namespace x87 {

static_assert(std::numeric_limits<long double>::digits >= 64,
              "the registers need a significand of at least 64 bits");

enum class Rounding : std::uint8_t { nearest = 0, down = 1, up = 2, toward_zero = 3 };

// Status word bits.
inline constexpr std::uint16_t kInvalid = 0x0001;       // IE
inline constexpr std::uint16_t kZeroDivide = 0x0004;    // ZE
inline constexpr std::uint16_t kStackFault = 0x0040;    // SF, with IE
inline constexpr std::uint16_t kC1 = 0x0200;            // with SF: 1 overflow, 0 underflow
inline constexpr std::uint16_t kC2 = 0x0400;            // fsin: operand out of range
inline constexpr std::uint16_t kTopShift = 11;
inline constexpr std::uint16_t kDefaultControl = 0x037F;  // all faults masked, 64 bits, nearest

class Fpu {
 public:
  Fpu() { finit(); }

  // FNINIT: control word 037Fh, status 0, every register empty.
  void finit();

  // Loads push onto the stack.
  void fldpi();                        // pi, rounded to 64 bits
  void fld(long double value);         // an extended value (FLD m80)
  void fild(std::int32_t value);       // FILD m32int
  // Arithmetic on ST(0) with a 32-bit integer from memory.
  void fimul(std::int32_t value);      // ST(0) := ST(0) * value
  void fidiv(std::int32_t value);      // ST(0) := ST(0) / value
  void fsin();                         // ST(0) := sin ST(0), radians
  // FISTP m32int: ST(0) rounded by the control word's rounding field, popped.
  std::int32_t fistp();
  // FSTP m80: ST(0) popped as it is.
  long double fstp();

  std::uint16_t control_word() const { return control_; }
  void set_control_word(std::uint16_t cw) { control_ = cw; }  // FLDCW
  std::uint16_t status_word() const;                          // FNSTSW, TOP included
  void clear_exceptions() { status_ &= static_cast<std::uint16_t>(~0x80FF); }  // FNCLEX

  int depth() const { return depth_; }                    // registers in use
  long double st(int i) const;                            // ST(i), NaN when empty
  Rounding rounding() const { return static_cast<Rounding>((control_ >> 10) & 3); }

 private:
  void push(long double v);
  bool need(int count);  // stack underflow check for an operation on ST(0)..
  long double& top() { return regs_[top_index_]; }

  std::array<long double, 8> regs_{};
  int top_index_ = 0;  // physical register of ST(0)
  int depth_ = 0;
  std::uint16_t control_ = kDefaultControl;
  std::uint16_t status_ = 0;
};

// The unit's indefinite quiet NaN, the answer to a masked invalid operation.
long double indefinite();

}  // namespace x87
