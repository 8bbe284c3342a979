#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/core/machine.h"

namespace pc {
namespace {

class RecordingDevice : public IoDevice {
 public:
  std::uint8_t in8(std::uint16_t port) override { return static_cast<std::uint8_t>(port); }
  void out8(std::uint16_t port, std::uint8_t value) override { writes.push_back({port, value}); }
  std::vector<std::pair<std::uint16_t, std::uint8_t>> writes;
};

class WordDevice : public RecordingDevice {
 public:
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
  EXPECT_THROW(m.wait_port(0x300, 0x08, 0x00), MachineFault);
}

class TogglingDevice : public IoDevice {
 public:
  explicit TogglingDevice(Machine& m) : m_(m) {}
  // Bit 3 is set during [1 ms, 2 ms), [3 ms, 4 ms), ...
  std::uint8_t in8(std::uint16_t) override { return ((m_.now() / 1'000'000'000) % 2) ? 0x08 : 0x00; }
  void out8(std::uint16_t, std::uint8_t) override {}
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
  EXPECT_EQ(m.now(), 1'000'000'000 + kPortAccessCost);
  m.wait_port(0x3DA, 0x08, 0x00);
  EXPECT_EQ(m.now(), 2'000'000'000 + kPortAccessCost);
}

// A machine built in the RAM storage an old one gave up starts as any new
// one: the storage is reused (no fresh megabyte), its contents are not.
TEST(Memory, AMachineInRecycledRamStartsAsANewOne) {
  std::vector<std::uint8_t> ram;
  const std::uint8_t* storage = nullptr;
  {
    Machine old;
    for (std::uint32_t a = 0; a < Memory::kVideoFirst; a += 4099) *old.memory().ram(a) = 0x5A;
    storage = old.memory().ram(0);
    ram = old.memory().release_ram();
  }
  Machine fresh(std::move(ram));
  Machine plain;
  EXPECT_EQ(fresh.memory().ram(0), storage);
  for (std::uint32_t a = 0; a < Memory::kVideoFirst; ++a)
    ASSERT_EQ(*fresh.memory().ram(a), *plain.memory().ram(a)) << a;  // zero but for the BIOS vectors
}

// Bytes left alone at the edges of pages and of the megabyte, one at a time,
// are gone in the next machine built in that storage.
TEST(Memory, RecycledRamForgetsASingleByteAnywhere) {
  Machine plain;
  std::vector<std::uint8_t> ram = Machine().memory().release_ram();
  for (std::uint32_t a : {0x0u, 0x3FFu, 0x400u, 0xFFFu, 0x1000u, 0x7FFFFu, 0x9FFFFu, 0xA0000u, 0xFFFFEu, 0xFFFFFu}) {
    {
      Machine used(std::move(ram));
      *used.memory().ram(a) = 0xA5;
      ram = used.memory().release_ram();
    }
    Machine fresh(std::move(ram));
    EXPECT_EQ(std::memcmp(fresh.memory().ram(0), plain.memory().ram(0), Memory::kSize), 0) << std::hex << a;
    ram = fresh.memory().release_ram();
  }
}

}  // namespace
}  // namespace pc
