// The card through its ports: registers, reset, sample memory, interrupt reads.
#include <gtest/gtest.h>

#include <string>

#include "platform/gf1/gf1.h"
#include "tests/platform/gf1/card_driver.h"

namespace pc {
namespace {

using gf1_test::CardDriver;

struct Card {
  Machine machine;
  Gf1 gf1{machine};
  CardDriver drive{machine};
};

void expect_reset_voice_state(CardDriver& d, int v) {
  SCOPED_TRACE(v);
  d.select_voice(v);
  EXPECT_EQ(d.read8(0x80), 0x01);  // stopped
  EXPECT_EQ(d.read8(0x8D), 0x01);  // ramp stopped
  EXPECT_EQ(d.read16(0x89), 0x0000);
  EXPECT_EQ(d.read8(0x8C), 7);
}

TEST(Gf1Reset, HoldingInResetStopsSilencesAndCentresEveryVoiceAndKeepsSampleMemory) {
  Card c;
  for (int v : {0, 13, 31}) expect_reset_voice_state(c.drive, v);  // power-on is the reset state
  c.drive.reset();
  c.drive.upload(0x1234, {1, 2, 3});
  c.drive.write8(0x0E, 0xDF);  // 32 voices
  for (int v : {0, 20}) {
    c.drive.start(v, 0x1000, 0x2000, 0x1000, 1024, 0xF000, 0x08);
    c.drive.write8(0x0C, 3);
  }
  c.drive.write8(0x4C, 0x00);
  for (int v : {0, 20, 31}) expect_reset_voice_state(c.drive, v);
  EXPECT_EQ(c.drive.read8(0x8E), 0xCD);
  EXPECT_EQ(c.gf1.active_voices(), 14);
  EXPECT_EQ(c.gf1.output_rate_hz(), 44100u);
  EXPECT_EQ(c.drive.peek(0x1235), 2);
}

TEST(Gf1Reset, LeavingResetClearsOutputAndInterruptEnable) {
  Card c;
  c.drive.write8(0x4C, 0x00);
  c.drive.write8(0x4C, 0x07);
  EXPECT_EQ(c.drive.read8(0x4C), 0x01);
  EXPECT_FALSE(c.gf1.output_audible());
  c.drive.write8(0x4C, 0x07);
  EXPECT_EQ(c.drive.read8(0x4C), 0x07);
}

TEST(Gf1Registers, VoiceRegistersReadBackThroughTheirReadForms) {
  struct Case {
    std::uint8_t reg;
    bool wide;
    std::uint16_t written, read;
  };
  const Case cases[] = {
      {0x01, true, 0x1234, 0x1234},  // frequency
      {0x02, true, 0xFFFF, 0x1FFF},  // loop start high: address bits 19-7
      {0x03, true, 0xFFFF, 0xFFE0},  // loop start low: fraction bits 4-0 dropped
      {0x04, true, 0x0246, 0x0246},  // end high
      {0x05, true, 0x8A1F, 0x8A00},  // end low
      {0x09, true, 0xABC0, 0xABC0},  // volume
      {0x0A, true, 0xE001, 0x0001},  // position high
      {0x0B, true, 0xFFFF, 0xFFFF},  // position low keeps the whole fraction
      {0x06, false, 0x3F, 0x3F},     // ramp rate
      {0x07, false, 0x40, 0x40},     // ramp start
      {0x08, false, 0xF0, 0xF0},     // ramp end
      {0x0C, false, 0xFB, 0x0B},     // pan: 4 bits
      {0x00, false, 0x0B, 0x0B},     // voice control
  };
  Card c;
  c.drive.select_voice(5);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{k.reg});
    if (k.wide) {
      c.drive.write16(k.reg, k.written);
      EXPECT_EQ(c.drive.read16(static_cast<std::uint8_t>(0x80 | k.reg)), k.read);
    } else {
      c.drive.write8(k.reg, static_cast<std::uint8_t>(k.written));
      EXPECT_EQ(c.drive.read8(static_cast<std::uint8_t>(0x80 | k.reg)), k.read);
    }
  }
  c.drive.select_voice(6);
  EXPECT_EQ(c.drive.read16(0x81), 0);  // other voices untouched
}

TEST(Gf1Registers, AddressWordsEncodeTwentyNineBitPositions) {
  Card c;
  c.drive.select_voice(3);
  c.drive.write16(0x0A, 0x0246);
  c.drive.write16(0x0B, 0x8A00);
  EXPECT_EQ(c.gf1.voice(3).position, 0x12345u << 9);
  c.drive.write_address(0x04, 0xFFFFF);
  EXPECT_EQ(c.gf1.voice(3).loop_end, 0xFFFFFu << 9);
  c.drive.write_address(0x02, 0x80);
  EXPECT_EQ(c.gf1.voice(3).loop_start, 0x80u << 9);
}

TEST(Gf1Registers, ByteWritesToTheDataPortsSetLowAndHighBytes) {
  Card c;
  c.drive.select_voice(0);
  c.drive.write16(0x01, 0x1234);
  c.machine.out8(0x324, 0xAB);
  EXPECT_EQ(c.gf1.voice(0).frequency, 0x12AB);
  c.machine.out8(0x325, 0xCD);
  EXPECT_EQ(c.gf1.voice(0).frequency, 0xCDAB);
  EXPECT_EQ(c.machine.in8(0x324), 0xAB);
  EXPECT_EQ(c.machine.in8(0x325), 0xCD);
  // A word written while an 8-bit register is selected: the byte on +105h counts.
  c.drive.write16(0x0C, 0x0500);
  EXPECT_EQ(c.gf1.voice(0).pan, 5);
  c.drive.select(0x0C);
  c.machine.out8(0x324, 0x09);  // latched only
  EXPECT_EQ(c.gf1.voice(0).pan, 5);
}

TEST(Gf1Registers, SelectPortsReadBackAndTheCardSitsAtItsBase) {
  Machine m;
  Gf1 card(m, 0x240);
  CardDriver d{m, 0x240};
  d.select_voice(0x1F);
  d.select(0x8A);
  EXPECT_EQ(m.in8(0x342), 0x1F);
  EXPECT_EQ(m.in8(0x343), 0x8A);
  EXPECT_EQ(m.in8(0x322), 0xFF);  // nothing at 220h
  d.write16(0x01, 777);
  EXPECT_EQ(card.voice(0x1F).frequency, 777);
}

TEST(Gf1SampleMemory, KeepsWhatWasUploadedThroughTheAddressRegistersAndDramPort) {
  Card c;
  c.drive.reset();
  const std::uint32_t addresses[] = {0, 1, 0xFFFF, 0x10000, 0x12345, 0x7FFFF, 0xFFFFF};
  std::uint8_t value = 0x11;
  for (std::uint32_t a : addresses) c.drive.upload(a, {value++});
  value = 0x11;
  for (std::uint32_t a : addresses) {
    SCOPED_TRACE(a);
    EXPECT_EQ(c.drive.peek(a), value);
    EXPECT_EQ(c.gf1.sample_memory().read(a), value);
    ++value;
  }
  // Only four bits of 44h address the megabyte.
  c.drive.write16(0x43, 0x2345);
  c.drive.write8(0x44, 0xF1);
  EXPECT_EQ(c.machine.in8(0x327), 0x15);
  // A block uploaded byte by byte the way a loader does, the top bit flipped.
  std::vector<std::uint8_t> block;
  for (int i = 0; i < 300; ++i) block.push_back(static_cast<std::uint8_t>((i * 7) ^ 0x80));
  c.drive.upload(0x20000, block);
  for (std::size_t i = 0; i < block.size(); ++i) ASSERT_EQ(c.drive.peek(0x20000 + i), block[i]) << i;
}

TEST(Gf1Interrupts, SourceAndStatusReportAndReadsClear) {
  Card c;
  c.drive.reset();
  EXPECT_EQ(c.machine.in8(0x226), 0x00);
  EXPECT_EQ(c.drive.read8(0x8F), 0xE0);  // nothing pending
  EXPECT_EQ(c.drive.read8(0x41), 0x00);
  EXPECT_EQ(c.drive.read8(0x49), 0x00);

  // A one-shot on voice 9 asking for an interrupt at its end.
  c.drive.start(9, 0x100, 0x110, 0x100, 1024, 0xF000, 0x20);
  c.machine.run_until(c.machine.now() + 2 * kPicosPerSecond / 1000);
  c.drive.select_voice(9);
  EXPECT_EQ(c.drive.read8(0x80), 0xA1);            // pending, IRQ enabled, stopped
  EXPECT_EQ(c.machine.in8(0x226) & 0x20, 0x20);    // wave interrupt in the status
  EXPECT_EQ(c.machine.in8(0x226) & 0x20, 0x20);    // reading the status does not clear it
  EXPECT_EQ(c.drive.read8(0x8F), 0x20 | 0x40 | 9); // voice 9, wave pending, no ramp
  EXPECT_EQ(c.drive.read8(0x8F), 0xE0);            // the read cleared it
  EXPECT_EQ(c.machine.in8(0x226), 0x00);
  EXPECT_EQ(c.drive.read8(0x80), 0x21);
}

TEST(Gf1Ramps, AStartedRampCompletesAtOnceAtItsTarget) {
  struct Case {
    std::uint8_t control, expected_control;
    std::uint16_t expected_volume;
  };
  const Case cases[] = {
      {0x00, 0x01, 0xF000},  // increasing: ends at 08h
      {0x40, 0x41, 0x4000},  // decreasing: ends at 07h
      {0x38, 0xB9, 0xF000},  // looping with interrupt: done, interrupt pending
      {0x03, 0x03, 0x1230},  // stopped: nothing happens
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int{k.control});
    Card c;
    c.drive.reset();
    c.drive.select_voice(2);
    c.drive.write16(0x09, 0x1230);
    c.drive.write8(0x07, 0x40);
    c.drive.write8(0x08, 0xF0);
    c.drive.write8(0x06, 0x3F);
    c.drive.write8(0x0D, k.control);
    EXPECT_EQ(c.drive.read8(0x8D), k.expected_control);
    EXPECT_EQ(c.drive.read16(0x89), k.expected_volume);
  }
}

TEST(Gf1Registers, UnknownRegistersReportThemselvesOnce) {
  Card c;
  std::vector<std::string> lines;
  c.machine.set_trace_sink([&](const std::string& l) { lines.push_back(l); });
  c.drive.write8(0x5A, 1);
  c.drive.write8(0x5A, 2);
  c.drive.read8(0x70);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "gf1 unknown register 5Ah write");
  EXPECT_EQ(lines[1], "gf1 unknown register 70h read");
}

TEST(Gf1Registers, WritesCanBeLoggedWithTheirMoment) {
  Card c;
  std::vector<std::string> lines;
  c.gf1.set_register_log([&](const std::string& l) { lines.push_back(l); });
  c.drive.select_voice(3);
  c.drive.write16(0x01, 0x00C2);  // the data port is written at 2 us
  c.drive.write8(0x4C, 0x07);
  c.drive.mix_control(0x01);
  const std::vector<std::string> expected = {
      "2.000000 us gf1 voice 3 01h := 00C2h",
      "4.000000 us gf1 4Ch := 07h",
      "5.000000 us gf1 mix control := 01h",
  };
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace pc
