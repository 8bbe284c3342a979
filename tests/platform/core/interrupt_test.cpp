/*
 * Exercises the emulated machine's timer, interrupt controller and vector table, with small
 * lambdas as handlers. A handler is registered to get a far pointer, the pointer is put into a
 * vector, and then either emulated time is moved on or the interrupt is called directly. A timer
 * handler has to write 20h to port 20h before the next timer request can be delivered. Each test
 * builds its own Machine, so no state passes between them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/machine.h"

namespace pc {
namespace {

// The control byte 34h announces counter 0 with the low byte first, so the two writes must keep
// this order. For 11927, or 2E97h, they are 97h and then 2Eh.
void program_divisor(Machine& m, std::uint16_t divisor) {
  m.out8(0x43, 0x34);
  m.out8(0x40, static_cast<std::uint8_t>(divisor));
  m.out8(0x40, static_cast<std::uint8_t>(divisor >> 8));
}

std::uint32_t bios_ticks(Machine& m) {
  const std::uint8_t* p = m.ram(0x40, 0x6C);
  // The count is stored low byte first. The top byte is widened to unsigned before its shift,
  // since a shift by 24 could run into the sign bit of an int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}

TEST(Timer, BiosCountsTheTimeOfDayAt18Hz) {
  Machine m;
  m.run_until(kPicosPerSecond);
  EXPECT_EQ(bios_ticks(m), 18u);  // 1,193,182 / 65,536 = 18.2 per second
}

TEST(Timer, Divisor11927Gives100Point04Hz) {
  Machine m;
  std::vector<Picos> times;
  FarPtr handler = m.register_handler("test", [&](Regs&) {
    times.push_back(m.now());
    m.out8(0x20, 0x20);
  });
  m.set_vector(0x08, handler);
  program_divisor(m, 11927);
  Picos start = m.now();
  m.run_until(start + 10 * kPicosPerSecond);
  ASSERT_EQ(times.size(), 1000u);  // 100.04 per second; the 1001st comes after 10.005 s
  // 1000 ticks enclose 999 periods. Measuring from first to last tick leaves out the wait before
  // the first.
  double hz = 999.0 / picos_to_seconds(times.back() - times.front());
  EXPECT_NEAR(hz, 100.04, 0.005);
}

TEST(Timer, NoInterruptWhileTheFlagIsClearOrBeforeTheEndOfInterrupt) {
  Machine m;
  int calls = 0;
  bool acknowledge = false;
  FarPtr handler = m.register_handler("test", [&](Regs&) {
    ++calls;
    if (acknowledge) m.out8(0x20, 0x20);
  });
  m.set_vector(0x08, handler);
  program_divisor(m, 11927);
  m.cli();
  // About ten periods pass, but a request already waiting is not counted again, so a single one is
  // left for sti.
  m.run_until(m.now() + kPicosPerSecond / 10);
  EXPECT_EQ(calls, 0);
  m.sti();  // the pending request comes at once, and only one
  EXPECT_EQ(calls, 1);
  m.run_until(m.now() + kPicosPerSecond / 10);
  EXPECT_EQ(calls, 1);  // still in service: no end-of-interrupt was sent
  m.out8(0x20, 0x20);
  // This second call is not acknowledged by the handler, since the flag is still false. The write
  // after the next line ends its service, and ten ordinary ticks can follow.
  EXPECT_EQ(calls, 2);  // the latched request follows the end-of-interrupt
  acknowledge = true;
  m.out8(0x20, 0x20);
  m.run_until(m.now() + kPicosPerSecond / 10);
  EXPECT_EQ(calls, 2 + 10);
}

TEST(Timer, OnlyMaskBit0HoldsTheTimerBackAndUnmaskingDeliversTheLatchedRequest) {
  struct Case {
    std::uint8_t mask;
    bool holds;
  };
  // 81h and FFh hold the timer because bit 0 is among their bits. FEh masks every line but the
  // timer's and lets it through.
  for (Case c : {Case{0x01, true}, Case{0xFF, true}, Case{0x81, true}, Case{0x02, false}, Case{0xFE, false}}) {
    SCOPED_TRACE(::testing::Message() << "mask " << int{c.mask});
    Machine m;
    int calls = 0;
    m.set_vector(0x08, m.register_handler("test", [&](Regs&) {
      ++calls;
      m.out8(0x20, 0x20);
    }));
    program_divisor(m, 11927);
    m.out8(0x21, c.mask);
    EXPECT_EQ(m.in8(0x21), c.mask);
    m.run_until(m.now() + kPicosPerSecond / 10);
    if (!c.holds) {
      EXPECT_EQ(calls, 10);
      continue;
    }
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(m.pic().requested(0)) << "the request waits behind the mask";
    // Clears bit 0 alone, so delivery can only come from the timer's own line being opened.
    m.out8(0x21, static_cast<std::uint8_t>(c.mask & ~1u));
    EXPECT_EQ(calls, 1) << "one latched request comes as the mask bit clears";
    m.run_until(m.now() + kPicosPerSecond / 10);
    EXPECT_EQ(calls, 11);
  }
}

TEST(Interrupts, VectorsAreFarPointersInMemoryAndRestoreExactly) {
  Machine m;
  FarPtr original = m.vector(0x08);
  // A vector takes 4 bytes, so number 08h is at 8 * 4 = 20h, with the low byte of its offset
  // first.
  EXPECT_EQ(m.ram(0, 0x20)[0], original.offset & 0xFF);
  FarPtr mine = m.register_handler("mine", [](Regs&) {});
  m.set_vector(0x08, mine);
  EXPECT_EQ(m.handler_name(m.vector(0x08)), "mine");
  m.set_vector(0x08, original);
  // The BIOS tick count advances again only if the old handler is really back in the vector.
  m.run_until(kPicosPerSecond);
  EXPECT_EQ(bios_ticks(m), 18u);
}

TEST(Interrupts, SoftwareInterruptPassesRegistersAndRestoresTheFlag) {
  Machine m;
  FarPtr h = m.register_handler("f0", [&](Regs& r) {
    EXPECT_FALSE(m.interrupt_flag());
    // Returns a value through the caller's registers: AH was 40, so AX becomes 40 and the 's' in
    // AL is overwritten.
    r.set_ax(r.ah());
  });
  m.set_vector(0xF0, h);
  Regs r;
  r.set_al('s');
  r.set_ah(40);
  m.interrupt(0xF0, r);
  EXPECT_EQ(r.ax(), 40);
  EXPECT_TRUE(m.interrupt_flag());
}

TEST(Interrupts, ATimerRequestLatchedDuringASoftwareInterruptComesAtItsReturn) {
  Machine m;
  std::vector<Picos> ticks;
  m.set_vector(0x08, m.register_handler("timer", [&](Regs&) {
    ticks.push_back(m.now());
    m.out8(0x20, 0x20);
  }));
  program_divisor(m, 11927);
  const Picos period = static_cast<Picos>(11927ull * kPicosPerSecond / Pit::kInputHz);
  // The handler works through the end of a timer period with the flag clear.
  Picos handler_end = 0;
  m.set_vector(0xF0, m.register_handler("busy", [&](Regs&) {
    // One and a half periods from the programming of the timer contain exactly one period end, at
    // 1.0, so one request is waiting when the handler returns.
    m.advance(period + period / 2);
    handler_end = m.now();
  }));
  Regs r;
  m.interrupt(0xF0, r);
  ASSERT_EQ(ticks.size(), 1u) << "IRET sets the flag again: the latched request is taken at once";
  EXPECT_EQ(ticks[0], handler_end);
  // Runs to 2.5 periods, past the period end at 2.0. The late delivery of the first tick must not
  // shift the second.
  m.run_until(handler_end + period);
  EXPECT_EQ(ticks.size(), 2u) << "and the next period's comes at its own time";
}

TEST(Interrupts, JumpThroughAnEmptyVectorIsAFault) {
  Machine m;
  // No handler was registered at this address, so the call must raise a fault and not return as if
  // it had been served.
  m.set_vector(0x60, FarPtr{0x1234, 0x5678});
  Regs r;
  EXPECT_THROW(m.interrupt(0x60, r), MachineFault);
}

}  // namespace
}  // namespace pc
