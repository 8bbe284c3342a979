/*
 * Drives the x87 model one instruction at a time and checks the values it pops, its stack depth
 * and its status word. Loads push and fistp/fstp pop, so a test that reuses one Fpu has to balance
 * them. Exception flags stay set until clear_exceptions() or finit(), which is why the fault
 * checks clear them between steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/x87/fpu.h"

namespace {

using x87::Fpu;

std::uint64_t significand(long double v) {
  std::uint64_t s;
  std::memcpy(&s, &v, sizeof s);  // the low 8 bytes of the 80-bit format
  return s;
}

// The sequence a program uses for 65535 * sin(2 pi a / 1024).
std::int32_t sine_1024(Fpu& f, std::int32_t a) {
  f.fldpi();
  // The angle is built as pi * 2a / 1024: a = 256 gives pi/2, a sine of 1 and the result 65535.
  // Only fldpi pushes and only fistp pops, so each call leaves the depth as it was.
  f.fimul(2 * a);
  f.fidiv(1024);
  f.fsin();
  f.fimul(65535);
  return f.fistp();
}

TEST(Fpu, StartsAsAfterFninitAndBalancesItsStack) {
  Fpu f;
  EXPECT_EQ(f.control_word(), 0x037F);
  EXPECT_EQ(f.status_word(), 0);
  EXPECT_EQ(f.depth(), 0);
  f.fild(5);
  EXPECT_EQ(f.depth(), 1);
  // TOP is bits 11-13; the shift keeps C3 and the busy bit above it, so they must be 0 too.
  EXPECT_EQ(f.status_word() >> 11, 7);  // TOP moved down by one
  EXPECT_EQ(f.fistp(), 5);
  EXPECT_EQ(f.depth(), 0);
  EXPECT_EQ(f.status_word(), 0);
}

TEST(Fpu, PiIsTheUnitsRoundedConstant) {
  Fpu f;
  f.fldpi();
  // Pi's bits run on as ...C234 C4C6..., so rounding to 64 bits lifts the last digit to 5.
  EXPECT_EQ(significand(f.st(0)), 0xC90FDAA22168C235u);
}

TEST(Fpu, SineOfEveryAngle1024RoundsToTheNearestInteger) {
  Fpu f;
  for (std::int32_t a = 0; a < 1024; ++a) {
    const double exact = 65535.0 * std::sin(2.0 * 3.14159265358979323846 * a / 1024.0);
    ASSERT_EQ(sine_1024(f, a), static_cast<std::int32_t>(std::lround(exact))) << a;
  }
  EXPECT_EQ(sine_1024(f, 4), 1608);
  EXPECT_EQ(sine_1024(f, 256), 65535);
  // The rounded pi makes this sine tiny rather than zero; the integer store brings it to 0.
  EXPECT_EQ(sine_1024(f, 512), 0);
  EXPECT_EQ(sine_1024(f, 756), -65357);
  EXPECT_EQ(sine_1024(f, 768), -65535);
  EXPECT_EQ(f.depth(), 0);
  EXPECT_EQ(f.status_word() & 0xFF, 0);
}

TEST(Fpu, SineAgreesWithTheTrueValueToTheLastPlaces) {
  Fpu f;
  for (long double x : {1e-10L, 0.5L, 1.0L, 2.0L, -3.0L, 10.0L, 100.0L, 12345.678L, 1e9L}) {
    f.fld(x);
    f.fsin();
    const long double got = f.fstp();
    const long double want = std::sin(x);  // the host library's value
    // The bound is relative to the result, with a floor of 1e-10 so that it cannot shrink to
    // nothing near a zero of the sine.
    ASSERT_LE(std::fabs(got - want), 8 * std::numeric_limits<long double>::epsilon() * std::fmax(std::fabs(want), 1e-10L))
        << static_cast<double>(x);
  }
  f.fld(0.0L);
  f.fsin();
  EXPECT_EQ(f.fstp(), 0.0L);
}

TEST(Fpu, SineOutOfRangeKeepsTheOperandAndSetsC2) {
  Fpu f;
  // fsin takes operands below 2^63 in magnitude, so this is the first one refused. It stays on the
  // stack and has to be popped.
  f.fld(0x1p63L);
  f.fsin();
  EXPECT_TRUE(f.status_word() & x87::kC2);
  EXPECT_EQ(f.st(0), 0x1p63L);
  f.fstp();
  f.fld(1.0L);
  f.fsin();
  EXPECT_FALSE(f.status_word() & x87::kC2);  // cleared by an operand in range
  f.fstp();
  f.fld(HUGE_VALL);
  f.fsin();
  EXPECT_TRUE(f.status_word() & x87::kInvalid);
  EXPECT_TRUE(std::isnan(f.st(0)));
}

TEST(Fpu, IntegerStoreFollowsTheRoundingField) {
  struct Case {
    long double value;
    std::int32_t nearest, down, up, toward_zero;
  };
  const Case cases[] = {
      {2.5L, 2, 2, 3, 2},     {3.5L, 4, 3, 4, 3},   {-2.5L, -2, -3, -2, -2},
      {-0.4L, 0, -1, 0, 0},   {1.75L, 2, 1, 2, 1},  {-65356.6L, -65357, -65357, -65356, -65356},
  };
  Fpu f;
  for (const Case& c : cases) {
    // In the order of the RC encoding, bits 10-11 of the control word: 0 nearest, 1 down, 2 up, 3
    // toward zero. Nearest sends ties to even: 2.5 gives 2, 3.5 gives 4.
    const std::int32_t want[] = {c.nearest, c.down, c.up, c.toward_zero};
    for (std::uint16_t rc = 0; rc < 4; ++rc) {
      f.set_control_word(static_cast<std::uint16_t>(0x037F | rc << 10));
      f.fld(c.value);
      ASSERT_EQ(f.fistp(), want[rc]) << static_cast<double>(c.value) << " rc " << rc;
    }
  }
}

TEST(Fpu, MaskedFaultsGiveTheDefaultAnswers) {
  Fpu f;
  f.fld(3e9L);  // beyond 32 bits
  EXPECT_EQ(f.fistp(), INT32_MIN);
  EXPECT_TRUE(f.status_word() & x87::kInvalid);
  f.clear_exceptions();

  f.fild(1);
  f.fidiv(0);
  EXPECT_TRUE(f.status_word() & x87::kZeroDivide);
  EXPECT_TRUE(std::isinf(f.fstp()));
  f.clear_exceptions();

  // Needs the empty stack left by the pops above. C1 is in the mask below but not in the expected
  // value: clear means underflow, set means overflow.
  EXPECT_EQ(f.fistp(), INT32_MIN);  // nothing on the stack: underflow
  EXPECT_EQ(f.status_word() & (x87::kInvalid | x87::kStackFault | x87::kC1), x87::kInvalid | x87::kStackFault);
  f.clear_exceptions();

  for (int i = 0; i < 9; ++i) f.fild(i);  // the ninth load overflows
  EXPECT_EQ(f.depth(), 8);
  EXPECT_EQ(f.status_word() & (x87::kStackFault | x87::kC1), x87::kStackFault | x87::kC1);
  EXPECT_TRUE(std::isnan(f.st(0)));
  f.finit();
  EXPECT_EQ(f.depth(), 0);
  EXPECT_EQ(f.status_word(), 0);
}

}  // namespace
