// The register files through their ports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/vga/register_dump.h"
#include "tests/platform/vga/vga_fixture.h"

namespace vga_test {
namespace {

TEST(Crtc, RegistersReadBackAndBit7Of11hProtects00To07ExceptLineCompareBit8) {
  VgaMachine pc;
  pc.set_mode(0x13);  // 11h = 8Eh: protected
  // The protected writes to 00h and 06h must vanish without an error, so the values of the mode
  // set are what reads back.
  pc.write_indexed(0x3D4, {{0x00, 0x12}, {0x06, 0x34}, {0x07, 0xE0}, {0x13, 0x56}});
  EXPECT_EQ(pc.read_indexed(0x3D4, 0x00), 0x5F);
  EXPECT_EQ(pc.read_indexed(0x3D4, 0x06), 0xBF);
  EXPECT_EQ(pc.read_indexed(0x3D4, 0x07), 0x0F) << "1Fh with only bit 4 taken from E0h";
  EXPECT_EQ(pc.read_indexed(0x3D4, 0x13), 0x56) << "registers above 07h are never protected";
  EXPECT_EQ(pc.m.in8(0x3D4), 0x13) << "the index reads back";

  // 11h comes first in the list: with its bit 7 clear, the writes to 00h and 07h after it can
  // land.
  pc.write_indexed(0x3D4, {{0x11, 0x0E}, {0x00, 0x12}, {0x07, 0xE0}});
  EXPECT_EQ(pc.read_indexed(0x3D4, 0x00), 0x12);
  EXPECT_EQ(pc.read_indexed(0x3D4, 0x07), 0xE0);
  // The low eight bits are FFh from 18h. E0h has bit 4 clear, so bit 8 is 0, and bit 6 of 41h
  // gives bit 9: 200h + FFh = 2FFh.
  EXPECT_EQ(pc.vga.crtc().line_compare(), 0x2FF) << "bit 8 from 07h, bit 9 from 09h (41h)";
}

TEST(Crtc, FollowsTheMiscellaneousOutputColourAddressing) {
  VgaMachine pc;
  pc.set_mode(0x13);
  // Bit 0 of the value moves the ports. The register contents stay, as the offset 28h read at both
  // addresses shows.
  pc.m.out8(0x3C2, 0x62);  // monochrome addressing: CRTC at 3B4h/3B5h, status at 3BAh
  EXPECT_EQ(pc.m.in8(0x3CC), 0x62);
  EXPECT_EQ(pc.read_indexed(0x3B4, 0x13), 0x28);
  EXPECT_EQ(pc.m.in8(0x3D5), 0xFF);
  EXPECT_NO_THROW(pc.m.wait_port(0x3BA, 0x08, 0x08));
  EXPECT_EQ(pc.m.in8(0x3DA), 0xFF) << "nothing answers at 3DAh now";
  // With nothing answering, the port reads FFh, so bit 3 can never become 0 and the wait ends in a
  // fault.
  EXPECT_THROW(pc.m.wait_port(0x3DA, 0x08, 0x00), pc::MachineFault);
  pc.m.out8(0x3C2, 0x63);
  EXPECT_EQ(pc.read_indexed(0x3D4, 0x13), 0x28);
}

TEST(AttributeController, OnePortWithAFlipFlopThatStatusReadsReset) {
  VgaMachine pc;
  pc.set_mode(0x13);
  pc.m.in8(0x3DA);
  pc.m.out8(0x3C0, 0x31);  // index 11h, palette source on
  // Reading the index back does not move the flip-flop: the next write is still taken as data.
  EXPECT_EQ(pc.m.in8(0x3C0), 0x31);
  pc.m.out8(0x3C0, 0x05);  // data
  EXPECT_EQ(pc.m.in8(0x3C1), 0x05);
  pc.m.out8(0x3C0, 0x32);  // the flip-flop is back at the index
  pc.m.out8(0x3C0, 0x0A);
  EXPECT_EQ(pc.vga.attribute().overscan(), 0x05);
  EXPECT_EQ(pc.vga.attribute().plane_enable(), 0x0A);

  pc.m.out8(0x3C0, 0x33);  // an index; then a status read cancels the data step
  pc.m.in8(0x3DA);
  pc.m.out8(0x3C0, 0x34);
  pc.m.out8(0x3C0, 0x0C);
  EXPECT_EQ(pc.vga.attribute().colour_select(), 0x0C);
  EXPECT_EQ(pc.vga.attribute().pel_panning(), 0x00) << "34h was taken as an index, not as data for 13h";
  // Bit 5 of the last index, 34h, turns the palette source on, while its low five bits name
  // register 14h.
  EXPECT_TRUE(pc.vga.attribute().palette_source);
}

TEST(Dac, WriteIndexMovesOnEveryThirdByteWrapsAndKeepsSixBits) {
  VgaMachine pc;
  pc.m.out8(0x3C8, 0xFE);
  // Nine bytes make three colours. Only the low six bits are kept, so FFh, 80h and 41h come back
  // as 3Fh, 00h and 01h.
  const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 0xFF, 0x80, 0x41};
  for (std::uint8_t b : bytes) pc.m.out8(0x3C9, b);
  EXPECT_EQ(pc.m.in8(0x3C8), 0x01) << "FEh, FFh, then 00h were written";
  pc.m.out8(0x3C7, 0xFE);
  // Read back, this port gives the DAC state and not the index: 3 after a read index was written.
  EXPECT_EQ(pc.m.in8(0x3C7), 0x03);
  const std::uint8_t want[] = {1, 2, 3, 4, 5, 6, 0x3F, 0x00, 0x01};
  for (std::uint8_t w : want) EXPECT_EQ(pc.m.in8(0x3C9), w);
  EXPECT_EQ(pc.vga.dac().colour(0), (std::array<std::uint8_t, 3>{0x3F, 0x00, 0x01}));
  EXPECT_EQ(pc.m.in8(0x3C9), pc.vga.dac().colour(1)[0]) << "the read index went on to colour 1";
}

TEST(Dac, AColourChangesWithItsThirdComponentAndAnUploadResumesWhereItStopped) {
  VgaMachine pc;
  pc.m.out8(0x3C8, 0x10);
  pc.m.out8(0x3C9, 10);
  pc.m.out8(0x3C9, 20);
  // Two components are in, but the colour must not show them until the third arrives.
  EXPECT_NE(pc.vga.dac().colour(0x10), (std::array<std::uint8_t, 3>{10, 20, 0}));
  pc.m.out8(0x3C9, 30);
  EXPECT_EQ(pc.vga.dac().colour(0x10), (std::array<std::uint8_t, 3>{10, 20, 30}));
  // Another port touched in between (as an interrupt would) does not disturb the DAC.
  pc.m.out8(0x3C9, 1);
  pc.m.in8(0x3DA);
  pc.write_indexed(0x3C4, {{0x02, 0x0F}});
  pc.m.out8(0x3C9, 2);
  pc.m.out8(0x3C9, 3);
  EXPECT_EQ(pc.vga.dac().colour(0x11), (std::array<std::uint8_t, 3>{1, 2, 3}));
}

TEST(IndexedRegisters, IndicesReadBackAndMissingRegistersReadFF) {
  VgaMachine pc;
  pc.set_mode(0x13);
  pc.m.out8(0x3C4, 0x02);
  EXPECT_EQ(pc.m.in8(0x3C4), 0x02);
  EXPECT_EQ(pc.m.in8(0x3C5), 0x0F);
  EXPECT_EQ(pc.read_indexed(0x3C4, 0x07), 0xFF);
  EXPECT_EQ(pc.read_indexed(0x3CE, 0x05), 0x40);
  EXPECT_EQ(pc.read_indexed(0x3CE, 0x0C), 0xFF);
  EXPECT_EQ(pc.read_indexed(0x3D4, 0x30), 0xFF);
  pc.write_indexed(0x3CE, {{0x0C, 0x12}});  // goes nowhere, harms nothing
  // The bit mask still holds FFh, so the write to 0Ch did not fall through to register 08h.
  EXPECT_EQ(pc.read_indexed(0x3CE, 0x08), 0xFF);
}

TEST(RegisterTrace, WritesCarryTheScanLineAndMissingRegistersReportThemselvesOnce) {
  VgaMachine pc;
  std::vector<std::string> lines;
  pc.m.set_trace_sink([&](const std::string& line) { lines.push_back(line); });
  // Two writes to the same missing register, with different values, must give a single line.
  pc.write_indexed(0x3CE, {{0x0C, 0x12}, {0x0C, 0x13}});
  pc.write_indexed(0x3D4, {{0x13, 0x28}});
  ASSERT_EQ(lines.size(), 1u) << "only the missing register, once; tracing is off";
  // rfind with position 0 tests for a prefix. The scan line and time that follow are left open
  // here.
  EXPECT_EQ(lines[0].rfind("vga unknown register graphics 0C 12 line ", 0), 0u) << lines[0];

  pc.vga.set_register_trace(true);
  while (pc.vga.current_line() != 3) pc.m.run_until(pc.vga.next_line_start());
  pc.write_indexed(0x3D4, {{0x13, 0x29}});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "vga crtc 13 29 line 3 t 0.000095") << "line 3 starts at 95.3 us";
}

// A word written to an index port is the index and then its register's
// value, as two byte writes: the same registers, the same trace lines and the
// same frame, whatever the port (monochrome
// addressing included) and whether the register exists.
TEST(IndexedRegisters, AWordWriteIsTheIndexThenTheData) {
  struct Case {
    const char* name;
    std::uint16_t port;
    // The low byte goes to the port and the high byte to the port after it, so 0302h at 3C4h is
    // index 02h with value 03h. 21F9h keeps only the low three index bits and writes 21h to
    // register 01h. At 3C8h, 2A05h sets the write index to 5 and gives 2Ah to the data port.
    std::uint16_t word;
    bool monochrome;
  };
  const Case cases[] = {
      {"sequencer map mask", 0x3C4, 0x0302, false},
      {"sequencer memory mode", 0x3C4, 0x0604, false},
      {"sequencer clocking mode (index bits above 2 ignored)", 0x3C4, 0x21F9, false},
      {"sequencer, no register", 0x3C4, 0x5507, false},
      {"graphics bit mask", 0x3CE, 0x0F08, false},
      {"graphics mode", 0x3CE, 0x0005, false},
      {"graphics, no register", 0x3CE, 0x120C, false},
      {"CRTC offset", 0x3D4, 0x2013, false},
      {"CRTC start address high", 0x3D4, 0x120C, false},
      {"CRTC protected horizontal total", 0x3D4, 0x7700, false},
      {"CRTC, no register", 0x3D4, 0x0130, false},
      {"CRTC at 3B4h, monochrome addressing", 0x3B4, 0x2813, true},
      {"3B4h with colour addressing: nowhere", 0x3B4, 0x2813, false},
      {"3D4h with monochrome addressing: nowhere", 0x3D4, 0x2813, true},
      {"the DAC write index, then a data byte", 0x3C8, 0x2A05, false},
      {"the pel mask and the DAC read index", 0x3C6, 0x0F3F, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Keeps a machine together with the trace it produced. The sink holds a pointer to its Run, so
    // a Run must stay where it is once the sink is set.
    struct Run {
      VgaMachine pc;
      std::vector<std::string> lines;
    };
    Run word, bytes;
    for (Run* r : {&word, &bytes}) {
      r->pc.set_mode(0x13);
      if (c.monochrome) r->pc.m.out8(0x3C2, 0x62);
      r->pc.m.set_trace_sink([r](const std::string& line) { r->lines.push_back(line); });
      r->pc.vga.set_register_trace(true);
      // Both machines reach the same moment before the write, so the scan lines in their traces
      // can be compared.
      r->pc.m.run_until(r->pc.m.now() + 3'000'000'000);
    }
    word.pc.m.out16(c.port, c.word);
    bytes.pc.m.out8(c.port, static_cast<std::uint8_t>(c.word));
    bytes.pc.m.out8(static_cast<std::uint16_t>(c.port + 1), static_cast<std::uint8_t>(c.word >> 8));
    // The trace lines without their times: a word takes one port access, two bytes two.
    for (Run* r : {&word, &bytes})
      for (std::string& line : r->lines) line = line.substr(0, line.find(" t "));
    EXPECT_EQ(word.lines, bytes.lines);
    for (Run* r : {&word, &bytes}) {
      // Back to colour addressing, since dump_registers uses 3D4h and 3DAh, where nothing answers
      // in the monochrome cases.
      r->pc.m.out8(0x3C2, 0x63);
      // Two frames, because the first can still hold lines drawn before the write.
      r->pc.next_frame();
      r->pc.next_frame();
    }
    EXPECT_TRUE(dump_registers(word.pc) == dump_registers(bytes.pc));
    EXPECT_TRUE(word.pc.sink.last.rgb == bytes.pc.sink.last.rgb);
    EXPECT_EQ(word.pc.m.in8(0x3C4), bytes.pc.m.in8(0x3C4)) << "the sequencer index";
    EXPECT_EQ(word.pc.m.in8(0x3CE), bytes.pc.m.in8(0x3CE)) << "the graphics index";
    EXPECT_EQ(word.pc.m.in8(0x3D4), bytes.pc.m.in8(0x3D4)) << "the CRTC index";
  }
}

}  // namespace
}  // namespace vga_test
