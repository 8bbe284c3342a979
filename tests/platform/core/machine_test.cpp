/*
 * Checks the machine's port bus, its picosecond clock and its reset by driving a Machine through
 * small fake devices. A fake is claimed on a port, mapped as video memory or added as a source of
 * events; the test then makes accesses, and the fake's records or the clock show what arrived and
 * when. The reset tests dirty a machine or a bare memory, reset it, and compare it with a new one
 * or with zeros. The machine holds pointers to the fakes, so a reset must also let go of them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/machine.h"

namespace pc {
namespace {

class RecordingDevice : public IoDevice {
 public:
  // Answers with the low byte of the port number, so a wider read shows which ports it was put
  // together from: 0x3D4 gives 0xD4 and 0x3D5 gives 0xD5.
  std::uint8_t in8(std::uint16_t port) override { return static_cast<std::uint8_t>(port); }
  void out8(std::uint16_t port, std::uint8_t value) override { writes.push_back({port, value}); }
  std::vector<std::pair<std::uint16_t, std::uint8_t>> writes;
};

class WordDevice : public RecordingDevice {
 public:
  // Returning true tells the bus that the word was taken whole, so no byte writes follow.
  // RecordingDevice does not override this and gets two byte writes instead.
  bool out16(std::uint16_t port, std::uint16_t value) override {
    words.push_back({port, value});
    return true;
  }
  std::vector<std::pair<std::uint16_t, std::uint16_t>> words;
};

TEST(IoBus, UnclaimedPortsReadFFAndSwallowWrites) {
  Machine m;
  EXPECT_EQ(m.in8(0x300), 0xFF);
  EXPECT_EQ(m.in16(0x2F0), 0xFFFF);
  m.out8(0x300, 1);  // nothing to see, nothing breaks
}

TEST(IoBus, SixteenBitWritesSplitIntoIndexAndDataUnlessThePortTakesWords) {
  Machine m;
  RecordingDevice index_port;
  WordDevice word_port;
  m.bus().claim_range(0x3D4, 2, &index_port);
  m.bus().claim(0x324, &word_port);
  // The low byte 0x0C must reach 0x3D4 before the high byte 0x7D reaches 0x3D5: on an index and
  // data pair the first write selects where the second one lands.
  m.out16(0x3D4, 0x7D0C);
  m.out16(0x324, 0xBEEF);
  ASSERT_EQ(index_port.writes.size(), 2u);
  EXPECT_EQ(index_port.writes[0], (std::pair<std::uint16_t, std::uint8_t>{0x3D4, 0x0C}));
  EXPECT_EQ(index_port.writes[1], (std::pair<std::uint16_t, std::uint8_t>{0x3D5, 0x7D}));
  ASSERT_EQ(word_port.words.size(), 1u);
  EXPECT_EQ(word_port.words[0].second, 0xBEEF);
  EXPECT_EQ(m.in16(0x3D4), 0xD5D4);  // low byte from the port, high byte from port + 1
}

TEST(Clock, AccessCosts) {
  Machine m;
  // Only differences from t0 are checked, so the moment at which a new machine's clock starts does
  // not matter.
  Picos t0 = m.now();
  m.in8(0x300);
  EXPECT_EQ(m.now() - t0, kPortAccessCost);
  m.write8(0x1000, 0, 1);  // conventional memory costs nothing
  EXPECT_EQ(m.now() - t0, kPortAccessCost);
  m.write32(0xA000, 0, 0x12345678);  // a 32-bit video access counts once
  EXPECT_EQ(m.now() - t0, kPortAccessCost + kVideoMemoryCost);
}

TEST(Clock, WaitOnAPortThatNeverChangesIsAFaultNotAHang) {
  Machine m;
  // An unclaimed port reads 0xFF, and 0xFF & 0x08 is 0x08, so the awaited 0x00 can never come.
  EXPECT_THROW(m.wait_port(0x300, 0x08, 0x00), MachineFault);
}

class TogglingDevice : public IoDevice {
 public:
  explicit TogglingDevice(Machine& m) : m_(m) {}
  // Bit 3 is set during [1 ms, 2 ms), [3 ms, 4 ms), ...
  std::uint8_t in8(std::uint16_t) override { return ((m_.now() / 1'000'000'000) % 2) ? 0x08 : 0x00; }
  void out8(std::uint16_t, std::uint8_t) override {}
  // Gives the first millisecond boundary strictly after `from` at which bit 3 has the wanted
  // state. From 1.5 ms, waiting for a clear bit gives 2 ms; waiting for a set bit gives 3 ms, as 2
  // is even and the bit is clear there. The mask is ignored, since bit 3 is the only one that
  // changes.
  Picos when_port_matches(std::uint16_t, std::uint8_t, std::uint8_t value, Picos from) override {
    Picos ms = 1'000'000'000;
    Picos next = (from / ms + 1) * ms;
    bool set_then = (next / ms) % 2;
    return (set_then == (value != 0)) ? next : next + ms;
  }
  Machine& m_;
};

TEST(Clock, PollingWaitJumpsToTheChange) {
  Machine m;
  TogglingDevice d(m);
  m.bus().claim(0x3DA, &d);
  m.wait_port(0x3DA, 0x08, 0x08);
  // The clock jumps to the boundary at 1 ms, and the one read that then sees the bit set is
  // charged on top.
  EXPECT_EQ(m.now(), 1'000'000'000 + kPortAccessCost);
  m.wait_port(0x3DA, 0x08, 0x00);
  EXPECT_EQ(m.now(), 2'000'000'000 + kPortAccessCost);
}

class CountingEvents : public Scheduled {
 public:
  Picos next_event() const override { return next; }
  void run_event(Picos now) override {
    ++runs;
    // The due time has to move on, or the event would stay due at the moment it has just run.
    next = now + kPicosPerSecond / 1000;
  }
  Picos next = kPicosPerSecond / 1000;
  int runs = 0;
};

class CountingVideo : public MemoryDevice {
 public:
  std::uint8_t mem_read8(std::uint32_t) override { return 0x42; }
  void mem_write8(std::uint32_t, std::uint8_t) override { ++writes; }
  int writes = 0;
};

// Everything a program, a device or a test can leave in a machine, then a
// reset: the machine is a new one in every respect one can look at, and goes
// on exactly as a new one does, in the same storage.
TEST(Machine, AResetMachineStartsExactlyAsANewOne) {
  Machine used;
  RecordingDevice ports;
  CountingEvents events;
  CountingVideo video;
  int traced = 0, observed = 0, handled = 0;
  used.bus().claim_range(0x300, 0x10, &ports);
  used.bus().claim_range(0xFFF8, 0x10, &ports);  // wraps to ports 0-7
  used.bus().claim(Pic::kCommandPort, &ports);   // over the machine's own
  used.add_scheduled(&events);
  used.memory().map_video(&video);
  used.set_trace_sink([&](const std::string&) { ++traced; });
  used.on_software_interrupt([&](std::uint8_t, const Regs&) { ++observed; });
  const FarPtr mine = used.register_handler("mine", [&](Regs&) { ++handled; });
  used.set_vector(0x21, mine);
  used.set_vector(0x08, mine);
  used.out8(0x43, 0x34);
  used.out8(0x40, 0x2F);
  // The two writes to port 0x40 are the low and then the high byte of the timer's divisor, giving
  // 0x2E2F, so the reset has a changed divisor to undo.
  used.out8(0x40, 0x2E);
  used.out8(Pic::kMaskPort, 0xFE);
  // The step is just under the 4096 bytes of a page, so at least one byte is set in each page, at
  // an offset that drifts by 3 from one to the next. Address 0 is the only one below 0x400, so the
  // vectors set above survive.
  for (std::uint32_t a = 0; a < Memory::kSize; a += 4093) *used.memory().ram(a) = 0x5A;
  used.write8(0xA000, 0x10, 7);
  used.cpu().eax = 0x1234;
  used.cpu().ss = 0x9000;
  used.cpu().flags = 0x0203;
  used.trace("line");
  used.interrupt(0x21);
  used.run_until(kPicosPerSecond / 10);
  used.pic().raise(0);
  used.cli();
  // Kept to show that the reset clears the RAM in place instead of allocating it anew.
  const std::uint8_t* storage = used.memory().ram(0);

  used.reset();
  Machine fresh;

  EXPECT_EQ(used.memory().ram(0), storage);
  EXPECT_EQ(std::memcmp(used.memory().ram(0), fresh.memory().ram(0), Memory::kSize), 0);
  EXPECT_EQ(used.now(), fresh.now());
  EXPECT_EQ(used.next_event(), fresh.next_event());
  EXPECT_EQ(used.interrupt_flag(), fresh.interrupt_flag());
  EXPECT_FALSE(used.in_hardware_interrupt());
  // The counter is wider than a port number because a 16-bit one would wrap to 0 and never reach
  // the end.
  for (std::uint32_t p = 0; p < 0x10000; ++p) {
    const auto port = static_cast<std::uint16_t>(p);
    const IoDevice* f = fresh.bus().device_at(port);
    const IoDevice* u = used.bus().device_at(port);
    if (f == &fresh.pic()) {
      EXPECT_EQ(u, &used.pic()) << std::hex << p;
    } else if (f == &fresh.pit()) {
      EXPECT_EQ(u, &used.pit()) << std::hex << p;
    } else {
      // The two machines own different PIC and PIT objects, so pointers are matched by role. A new
      // machine with some further device would stop the test here, as no counterpart for it is
      // known.
      ASSERT_EQ(f, nullptr) << std::hex << p;
      EXPECT_EQ(u, nullptr) << std::hex << p;
    }
  }
  EXPECT_EQ(used.memory().video_device(), nullptr);
  EXPECT_EQ(used.memory().video().window_size(), 0u);
  EXPECT_EQ(used.memory().video().store_horizon(), kNever);
  for (int n = 0; n < 256; ++n) {
    const auto v = static_cast<std::uint8_t>(n);
    EXPECT_EQ(used.vector(v).packed(), fresh.vector(v).packed()) << n;
    EXPECT_EQ(used.handler_name(used.vector(v)), fresh.handler_name(fresh.vector(v))) << n;
  }
  EXPECT_EQ(used.handler_name(mine), "");
  const Regs& ru = used.cpu();
  const Regs& rf = fresh.cpu();
  EXPECT_EQ(std::vector<std::uint32_t>({ru.eax, ru.ebx, ru.ecx, ru.edx, ru.esi, ru.edi, ru.ebp, ru.esp, ru.cs, ru.ds,
                                        ru.es, ru.fs, ru.gs, ru.ss, ru.flags}),
            std::vector<std::uint32_t>({rf.eax, rf.ebx, rf.ecx, rf.edx, rf.esi, rf.edi, rf.ebp, rf.esp, rf.cs, rf.ds,
                                        rf.es, rf.fs, rf.gs, rf.ss, rf.flags}));
  EXPECT_EQ(used.pic().mask(), fresh.pic().mask());
  EXPECT_EQ(used.pic().deliverable(), fresh.pic().deliverable());
  for (int irq = 0; irq < 8; ++irq) {
    EXPECT_EQ(used.pic().requested(irq), fresh.pic().requested(irq)) << irq;
    EXPECT_EQ(used.pic().in_service(irq), fresh.pic().in_service(irq)) << irq;
  }
  EXPECT_EQ(used.pit().divisor(), fresh.pit().divisor());
  EXPECT_EQ(used.pit().period_start(), fresh.pit().period_start());
  EXPECT_EQ(used.pit().next_event(), fresh.pit().next_event());

  // Both go on alike, the old devices, observers and handlers left out.
  const int runs = events.runs;
  const int writes = video.writes;
  const std::size_t port_writes = ports.writes.size();
  const int handled_before = handled;
  for (Machine* m : {&used, &fresh}) {
    // The first handler registered on a new machine gets this address. The reset machine must give
    // it out again, although `mine` was registered there before.
    EXPECT_EQ(m->register_handler("next", [](Regs&) {}).packed(), (FarPtr{0x1000, 0xF000}.packed()));
    m->trace("line");
    m->interrupt(0x21);
    m->write8(0xA000, 0x10, 7);
    m->run_until(kPicosPerSecond);
  }
  EXPECT_EQ(std::memcmp(used.memory().ram(0), fresh.memory().ram(0), Memory::kSize), 0);  // the BIOS's 18 ticks
  EXPECT_EQ(used.now(), fresh.now());
  EXPECT_EQ(used.in8(0x40), fresh.in8(0x40));
  EXPECT_EQ(used.in8(0x300), 0xFF);
  EXPECT_EQ(events.runs, runs);
  EXPECT_EQ(video.writes, writes);
  EXPECT_EQ(ports.writes.size(), port_writes);  // the end of each BIOS tick to the new PIC
  // The one line traced before the reset; tracing again afterwards must not reach the old sink.
  // The same holds for the observer below.
  EXPECT_EQ(traced, 1);
  EXPECT_EQ(observed, 1);
  EXPECT_EQ(handled, handled_before);
}

// Bytes left alone at the edges of pages and of the megabyte, one at a time,
// are gone after a reset.
TEST(Memory, AResetForgetsASingleByteAnywhere) {
  Machine plain;
  Machine used;
  for (std::uint32_t a : {0x0u, 0x3FFu, 0x400u, 0xFFFu, 0x1000u, 0x7FFFFu, 0x9FFFFu, 0xA0000u, 0xFFFFEu, 0xFFFFFu}) {
    *used.memory().ram(a) = 0xA5;
    // Resetting after each byte keeps the addresses apart, so a failure names the byte that was
    // missed.
    used.reset();
    EXPECT_EQ(std::memcmp(used.memory().ram(0), plain.memory().ram(0), Memory::kSize), 0) << std::hex << a;
  }
}

// Told where RAM was written, a reset looks at the pages those stretches
// touch, whole, and no others: what lies beyond is left (and seen).
TEST(Memory, AResetGivenWhereRamWasWrittenClearsThePagesItTouches) {
  // `written` is what the reset is told, `bytes` what is really set, and `zero_after` whether all
  // of RAM is zero afterwards. The stretch {0x1FFF, 2} covers 0x1FFF and 0x2000, so both of their
  // pages are cleared, while {0x0, 0x1000} ends at 0xFFF and leaves the byte at 0x1000. A count of
  // 0 touches no page.
  struct Case {
    Memory::Stretch written;
    std::vector<std::uint32_t> bytes;  // set before the reset
    bool zero_after;
  } cases[] = {
      {{0x1234, 1}, {0x1234, 0x1000, 0x1FFF}, true},
      {{0x1FFF, 2}, {0x1FFF, 0x2000, 0x2FFF, 0x1000}, true},
      {{0xFFFFF, 1}, {0xFFFFF, 0xFF000}, true},
      {{0xFFFF0, 0x100}, {0xFFFFF}, true},  // clipped at the end of the megabyte
      {{0x20000, 0}, {0x20000}, false},
      {{0x0, 0x1000}, {0x0, 0x1000}, false},
      {{0x0, 0x10000}, {0x5, 0x50000}, false},
  };
  Memory memory;
  for (const Case& c : cases) {
    for (std::uint32_t a : c.bytes) *memory.ram(a) = 0x77;
    const Memory::Stretch written[] = {c.written};
    memory.reset(written);
    EXPECT_EQ(memory.ram_is_zero(), c.zero_after) << std::hex << c.written.first << "+" << c.written.count;
    // A reset without stretches looks at all of RAM. It removes what the cases with `zero_after`
    // false leave behind, so no case affects the next.
    memory.reset();
    EXPECT_TRUE(memory.ram_is_zero());
  }
}

}  // namespace
}  // namespace pc
