// The CPU's paths into the four planes: addressing, latches, write and read modes.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "tests/platform/vga/vga_fixture.h"

namespace vga_test {
namespace {

using Planes = std::array<std::uint8_t, 4>;

// Element i of the result is plane i, so a whole offset compares with a brace list in one
// EXPECT_EQ. The planes are looked at directly, since a CPU read would show only what the read map
// or the compare registers let through.
Planes planes_at(const pc::Vga& vga, std::uint16_t offset) {
  return {vga.plane_byte(0, offset), vga.plane_byte(1, offset), vga.plane_byte(2, offset), vga.plane_byte(3, offset)};
}

// The counterpart of planes_at: element i goes to plane i, whatever the map mask and write mode
// would do to a CPU store.
void put_planes(pc::Vga& vga, std::uint16_t offset, Planes p) {
  for (int i = 0; i < 4; ++i) vga.set_plane_byte(i, offset, p[i]);
}

// One write mode setting and the four plane bytes it must leave. The graphics pairs are laid over
// what mode 0Dh loads, so an empty list means the mode's own values.
struct WriteCase {
  const char* name;
  // An initializer_list does not own its pairs. They live as long as the cases array only because
  // that array is brace-initialized in place, so a WriteCase must not be copied to somewhere that
  // outlives it.
  std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> graphics;  // (index, value) pairs
  std::uint8_t map_mask;
  std::uint8_t value;
  Planes want;
};

// Latches {0Fh, F0h, 55h, AAh} loaded by a read, then one CPU byte written to
// an offset that holds {11h, 22h, 33h, 44h}.
TEST(WriteModes, EveryModeWithRotateLogicSetResetBitMaskAndMapMask) {
  // With the bit mask F0h, plane 0 takes its high half from 3Ch and its low half from latch 0Fh,
  // giving 3Fh. In the first mode 3 case, F0h AND bit mask 3Ch leaves 30h as the mask; set/reset
  // 06h sets those bits on planes 1 and 2 and clears them on 0 and 3, so latch 55h becomes 75h and
  // AAh becomes 8Ah. The old bytes 11h to 44h remain only where the map mask shuts a plane out.
  const WriteCase cases[] = {
      {"mode 0 plain", {}, 0x0F, 0x3C, {0x3C, 0x3C, 0x3C, 0x3C}},
      {"mode 0 rotate 4", {{0x03, 0x04}}, 0x0F, 0x3C, {0xC3, 0xC3, 0xC3, 0xC3}},
      {"mode 0 rotate 1", {{0x03, 0x01}}, 0x0F, 0x81, {0xC0, 0xC0, 0xC0, 0xC0}},
      {"mode 0 set/reset on planes 0 and 1", {{0x00, 0x05}, {0x01, 0x03}}, 0x0F, 0x3C, {0xFF, 0x00, 0x3C, 0x3C}},
      {"mode 0 AND", {{0x03, 0x08}}, 0x0F, 0x3C, {0x0C, 0x30, 0x14, 0x28}},
      {"mode 0 OR", {{0x03, 0x10}}, 0x0F, 0x3C, {0x3F, 0xFC, 0x7D, 0xBE}},
      {"mode 0 XOR", {{0x03, 0x18}}, 0x0F, 0x3C, {0x33, 0xCC, 0x69, 0x96}},
      {"mode 0 bit mask", {{0x08, 0xF0}}, 0x0F, 0x3C, {0x3F, 0x30, 0x35, 0x3A}},
      {"mode 0 map mask", {}, 0x05, 0x3C, {0x3C, 0x22, 0x3C, 0x44}},
      {"mode 1 copies the latches", {{0x05, 0x01}}, 0x0F, 0x99, {0x0F, 0xF0, 0x55, 0xAA}},
      {"mode 1 map mask", {{0x05, 0x01}}, 0x0A, 0x99, {0x11, 0xF0, 0x33, 0xAA}},
      {"mode 2 expands the low bits", {{0x05, 0x02}}, 0x0F, 0xFA, {0x00, 0xFF, 0x00, 0xFF}},
      {"mode 2 bit mask", {{0x05, 0x02}, {0x08, 0x0F}}, 0x0F, 0x0A, {0x00, 0xFF, 0x50, 0xAF}},
      {"mode 2 XOR", {{0x05, 0x02}, {0x03, 0x18}}, 0x0F, 0x0A, {0x0F, 0x0F, 0x55, 0x55}},
      {"mode 3 set/reset through rotated byte and bit mask", {{0x05, 0x03}, {0x00, 0x06}, {0x08, 0x3C}},
       0x0F, 0xF0, {0x0F, 0xF0, 0x75, 0x8A}},
      {"mode 3 rotate", {{0x05, 0x03}, {0x00, 0x0F}, {0x03, 0x04}}, 0x0F, 0x0F, {0xFF, 0xF0, 0xF5, 0xFA}},
  };
  for (const WriteCase& c : cases) {
    // A new machine for each case, so that no register or latch of the case before carries over.
    VgaMachine pc;
    pc.set_mode(0x0D);
    put_planes(pc.vga, 0x100, {0x0F, 0xF0, 0x55, 0xAA});
    put_planes(pc.vga, 0x200, {0x11, 0x22, 0x33, 0x44});
    // Loads the latches from 100h. It must be the last CPU read before the store: a read at 200h
    // would put 11h, 22h, 33h, 44h in the latches, and the wanted values would no longer hold.
    pc.m.read8(0xA000, 0x100);
    pc.write_indexed(0x3CE, c.graphics);
    pc.write_indexed(0x3C4, {{0x02, c.map_mask}});
    pc.m.write8(0xA000, 0x200, c.value);
    EXPECT_EQ(planes_at(pc.vga, 0x200), c.want) << c.name;
  }
}

TEST(ReadModes, ReadMapAndColourCompare) {
  VgaMachine pc;
  pc.set_mode(0x0D);
  put_planes(pc.vga, 0x40, {0x0F, 0xF0, 0x55, 0xAA});
  for (std::uint8_t map = 0; map < 4; ++map) {
    // In read mode 0 the read map alone picks the plane that answers, so the index of the map is
    // the index into planes_at.
    pc.write_indexed(0x3CE, {{0x04, map}});
    EXPECT_EQ(pc.m.read8(0xA000, 0x40), planes_at(pc.vga, 0x40)[map]) << "read map " << int(map);
  }
  struct Case {
    // Despite its name, a set bit in dont_care makes the plane take part in the comparison, and a
    // clear bit leaves it out.
    std::uint8_t compare, dont_care, want;
  };
  // A bit reads 1 where every plane taking part equals its compare bit.
  for (Case c : {Case{0x05, 0x0F, 0x05}, Case{0x05, 0x03, 0x0F}, Case{0x0A, 0x0F, 0xA0}, Case{0x00, 0x00, 0xFF},
                 Case{0x0F, 0x0C, 0x00}}) {
    // 08h in register 05h selects the colour compare. For compare 05h with all planes taking part,
    // a bit must be 1 in 0Fh and 55h and 0 in F0h and AAh, which leaves 05h. With only planes 0
    // and 1 taking part the answer is 0Fh, and with no plane nothing can differ, so it is FFh.
    pc.write_indexed(0x3CE, {{0x05, 0x08}, {0x02, c.compare}, {0x07, c.dont_care}});
    EXPECT_EQ(pc.m.read8(0xA000, 0x40), c.want) << "compare " << int(c.compare) << " don't care " << int(c.dont_care);
  }
  // Plane 0 is the low byte of the latches and plane 3 the high byte. The reads above went through
  // both read modes, and neither returns all four planes to the CPU.
  EXPECT_EQ(pc.vga.latches(), 0xAA55F00Fu) << "every read loads all four latches";
}

TEST(Addressing, ChainFourPutsTheLowBitsOnThePlane) {
  VgaMachine pc;
  pc.set_mode(0x13);
  // The low two bits of 1235h pick plane 1, and the rest, 1234h, is the offset in that plane.
  pc.m.write8(0xA000, 0x1235, 0x77);
  // The doubleword is stored low byte first, so 11h lands on plane 0 and 44h on plane 3, all at
  // the same offset.
  pc.m.write32(0xA000, 0x2000, 0x44332211);
  EXPECT_EQ(planes_at(pc.vga, 0x1234), (Planes{0x00, 0x77, 0x00, 0x00}));
  EXPECT_EQ(planes_at(pc.vga, 0x2000), (Planes{0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(pc.m.read8(0xA000, 0x1235), 0x77);
  // The neighbouring address reads plane 0 at the same offset, which nothing wrote: reads pick
  // their plane by address too.
  EXPECT_EQ(pc.m.read8(0xA000, 0x1234), 0x00);
  EXPECT_EQ(pc.m.read32(0xA000, 0x2000), 0x44332211u);
  // The map mask still decides: plane 1 disabled, the store does not land.
  pc.write_indexed(0x3C4, {{0x02, 0x0D}});
  // 0Dh is 1101b, with the bit of plane 1 clear, so the 77h stored earlier has to survive.
  pc.m.write8(0xA000, 0x1235, 0x99);
  EXPECT_EQ(pc.m.read8(0xA000, 0x1235), 0x77);
}

TEST(Addressing, UnchainedWritesEveryEnabledPlaneAtTheAddressItself) {
  VgaMachine pc;
  set_mode_320x240(pc);
  pc.write_indexed(0x3C4, {{0x02, 0x06}});
  // One store reaches planes 1 and 2 together, and the low address bits stay part of the offset:
  // 1235h here, where chain-4 would use 1234h.
  pc.m.write8(0xA000, 0x1235, 0x5A);
  EXPECT_EQ(planes_at(pc.vga, 0x1235), (Planes{0x00, 0x5A, 0x5A, 0x00}));
  pc.write_indexed(0x3CE, {{0x04, 0x02}});
  EXPECT_EQ(pc.m.read8(0xA000, 0x1235), 0x5A);
  pc.write_indexed(0x3CE, {{0x04, 0x03}});
  EXPECT_EQ(pc.m.read8(0xA000, 0x1235), 0x00);
}

TEST(Addressing, OddEvenSplitsBytesBetweenPlanesZeroAndOne) {
  VgaMachine pc;  // mode 03h at power-on
  // The low byte goes to the even address and so to plane 0, the high byte to the odd address and
  // so to plane 1. Both land at offset 0100h because the low address bit picks the plane and drops
  // out of the offset, which is why 0101h stays empty.
  pc.m.write16(0xB800, 0x0100, 0x1E41);  // 'A', yellow on blue
  EXPECT_EQ(pc.vga.plane_byte(0, 0x0100), 0x41);
  EXPECT_EQ(pc.vga.plane_byte(1, 0x0100), 0x1E);
  EXPECT_EQ(pc.vga.plane_byte(0, 0x0101), 0x00);
  EXPECT_EQ(pc.vga.plane_byte(1, 0x0101), 0x00);
  EXPECT_EQ(pc.m.read16(0xB800, 0x0100), 0x1E41);
}

TEST(Addressing, MemoryMapSelectChoosesTheWindow) {
  struct Case {
    std::uint8_t map;           // graphics 06h bits 3-2
    std::uint16_t segment;      // where the CPU writes
    bool reaches_card;
    std::uint16_t plane_offset;  // offset 0010h inside the window
  };
  const Case cases[] = {
      {0, 0xA000, true, 0x0010}, {0, 0xB000, true, 0x0010},  // 128 KB from A0000h; the planes wrap at 64 KB
      {1, 0xA000, true, 0x0010}, {1, 0xB800, false, 0},
      {2, 0xB000, true, 0x0010}, {2, 0xB800, false, 0}, {2, 0xA000, false, 0},
      {3, 0xB800, true, 0x0010}, {3, 0xA000, false, 0},
  };
  for (const Case& c : cases) {
    VgaMachine pc;
    pc.set_mode(0x0D);
    // Bit 0 stays set while bits 3-2 take the map, so map 2 gives 09h. The mode set before it
    // addresses planes without chaining, so the offset in the window is the offset in the plane.
    pc.write_indexed(0x3CE, {{0x06, static_cast<std::uint8_t>(0x01 | (c.map << 2))}});
    pc.m.write8(c.segment, 0x0010, 0xC5);
    std::string where = "map " + std::to_string(c.map) + " segment " + std::to_string(c.segment);
    if (c.reaches_card) {
      EXPECT_EQ(pc.vga.plane_byte(0, c.plane_offset), 0xC5) << where;
      EXPECT_EQ(pc.m.read8(c.segment, 0x0010), 0xC5) << where;
    } else {
      // A store outside the window must leave the plane at zero, and a read there gets FFh because
      // nothing answers.
      EXPECT_EQ(pc.vga.plane_byte(0, 0x0010), 0x00) << where;
      EXPECT_EQ(pc.m.read8(c.segment, 0x0010), 0xFF) << where;
    }
  }
}

// Plain writes take their layout's fast way into the planes; in every
// setting (those it covers and those it must leave to the card) the planes end
// up as the card's whole write path leaves them, and as the same bytes stored
// one at a time at the addresses that follow each other: a word or doubleword
// that runs past the window's end stores the bytes inside it and no other.
TEST(FastStores, LeaveThePlanesAsTheCardsWritePathDoes) {
  struct Case {
    const char* name;
    std::function<void(VgaMachine&)> mode;
    std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> sequencer, graphics;
  };
  auto mode13 = [](VgaMachine& pc) { pc.set_mode(0x13); };
  auto mode0d = [](VgaMachine& pc) { pc.set_mode(0x0D); };
  auto mode03 = [](VgaMachine& pc) { pc.set_mode(0x03); };
  // The register values go over those of the mode, so they must keep the mode's other bits: 42h is
  // the 40h of mode 13h plus write mode 2, and 0Dh in register 06h is map 3, the B8000h window.
  const Case cases[] = {
      {"chain-4", mode13, {}, {}},
      {"chain-4, planes 0 and 2", mode13, {{0x02, 0x05}}, {}},
      {"chain-4, no plane", mode13, {{0x02, 0x00}}, {}},
      {"chain-4, 128 KB window", mode13, {}, {{0x06, 0x01}}},
      {"chain-4, B0000h window", mode13, {}, {{0x06, 0x09}}},
      {"chain-4 with a bit mask", mode13, {}, {{0x08, 0x0F}}},
      {"chain-4 in write mode 2", mode13, {}, {{0x05, 0x42}}},
      {"chain-4 with set/reset enabled", mode13, {}, {{0x00, 0x03}, {0x01, 0x01}}},
      {"unchained", set_mode_320x240, {}, {}},
      {"unchained, planes 1 and 2", set_mode_320x240, {{0x02, 0x06}}, {}},
      {"unchained with XOR", set_mode_320x240, {}, {{0x03, 0x18}}},
      {"unchained with rotation", set_mode_320x240, {}, {{0x03, 0x03}}},
      {"sixteen colours, B8000h window", mode0d, {}, {{0x06, 0x0D}}},
      {"odd/even text", mode03, {}, {}},
      {"text, then chain-4 switched on", mode03, {{0x04, 0x0E}}, {}},
  };
  struct Store {
    std::uint16_t segment, offset;
    int bytes;
  };
  // Several stores straddle an edge: A000:FFFF and A000:FFFE run on into B0000h, B000:7FFF into
  // B8000h, and B800:7FFE and BFFF:000F past BFFFFh, the last address of video memory.
  const Store stores[] = {{0xA000, 0x0000, 1}, {0xA000, 0x0001, 1}, {0xA000, 0x0003, 2}, {0xA000, 0x1235, 4},
                          {0xA000, 0xFFFF, 2}, {0xA000, 0xFFFE, 4}, {0xB000, 0x0010, 1}, {0xB000, 0x7FFF, 2},
                          {0xB800, 0x0021, 4}, {0xB800, 0x7FFE, 4}, {0xBFFF, 0x000F, 2}};
  for (const Case& c : cases) {
    // The card machine is the reference, with the fast ways off. The fast machine makes the same
    // stores with them on, and the bytes machine splits each store into single bytes.
    VgaMachine fast, card, bytes;
    card.vga.use_fast_stores(false);
    for (VgaMachine* pc : {&fast, &card, &bytes}) {
      c.mode(*pc);
      for (int p = 0; p < 4; ++p)
        for (std::uint32_t o = 0; o < 0x10000; o += 97) pc->vga.set_plane_byte(p, static_cast<std::uint16_t>(o), 0xA5);
      // Comes before the case's graphics values, since a case may move the window to B0000h or
      // B8000h, away from this address.
      pc->m.read8(0xA000, 0x0097);  // latches for the modes that use them
      pc->write_indexed(0x3C4, c.sequencer);
      pc->write_indexed(0x3CE, c.graphics);
    }
    for (VgaMachine* pc : {&fast, &card, &bytes}) {
      // Starts anew for each machine and steps once per store, not once per byte, so all three
      // store the same values.
      std::uint32_t value = 0x8C4D2E17;
      for (const Store& st : stores) {
        value = value * 1664525u + 1013904223u;
        if (pc == &bytes) {
          for (int b = 0; b < st.bytes; ++b) {
            // The byte number is added to the linear address, not to the offset. The second byte
            // of A000:FFFF therefore goes to B0000h, written as B000:0000, and does not wrap to
            // A000:0000.
            const std::uint32_t a = pc::linear(st.segment, st.offset) + static_cast<std::uint32_t>(b);
            pc->m.write8(static_cast<std::uint16_t>(a >> 4), a & 0xF, static_cast<std::uint8_t>(value >> (8 * b)));
          }
        } else if (st.bytes == 1) {
          pc->m.write8(st.segment, st.offset, static_cast<std::uint8_t>(value));
        } else if (st.bytes == 2) {
          pc->m.write16(st.segment, st.offset, static_cast<std::uint16_t>(value));
        } else {
          pc->m.write32(st.segment, st.offset, value);
        }
      }
    }
    for (const VgaMachine* pc : {&fast, &bytes}) {
      // Counts over all four planes, so a broken way gives one failure with its extent, not one
      // for each byte.
      int differ = 0;
      for (int p = 0; p < 4; ++p)
        for (std::uint32_t o = 0; o < 0x10000; ++o)
          differ += pc->vga.plane_byte(p, static_cast<std::uint16_t>(o)) !=
                    card.vga.plane_byte(p, static_cast<std::uint16_t>(o));
      EXPECT_EQ(differ, 0) << c.name << (pc == &fast ? ": the fast ways" : ": byte by byte");
    }
  }
}

// rep stosd into video memory goes to the card in bulk; it must leave the
// planes, the clock and the frames exactly as one store at a time would.
TEST(BulkFill, MatchesStoreByStoreInPlanesTimeAndFrames) {
  struct Case {
    const char* name;
    std::function<void(VgaMachine&)> mode;
    std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> sequencer, graphics;
    std::uint16_t segment, offset;
    std::uint32_t count;
  };
  // Counts are in doublewords: 16000 of them are the 64000 bytes of a 320x200 page. In the last
  // case 64 doublewords fill FF00h to FFFFh, and the other 136 start again at offset 0 of the same
  // segment.
  const Case cases[] = {
      {"chain-4 page clear", [](VgaMachine& pc) { pc.set_mode(0x13); }, {}, {}, 0xA000, 0, 16000},
      {"chain-4, two planes", [](VgaMachine& pc) { pc.set_mode(0x13); }, {{0x02, 0x05}}, {}, 0xA000, 0x100, 3000},
      {"chain-4 unaligned", [](VgaMachine& pc) { pc.set_mode(0x13); }, {}, {}, 0xA000, 0x0102, 500},
      {"unchained, all planes", set_mode_320x240, {}, {}, 0xA514, 0, 5200},
      {"unchained, one plane", set_mode_320x240, {{0x02, 0x04}}, {}, 0xA000, 0x20, 5200},
      {"unchained with a bit mask", set_mode_320x240, {}, {{0x08, 0x3C}}, 0xA000, 0, 3000},
      {"offset wraps inside the segment", set_mode_320x240, {}, {}, 0xA000, 0xFF00, 200},
  };
  for (const Case& c : cases) {
    VgaMachine bulk, single;
    for (VgaMachine* pc : {&bulk, &single}) {
      c.mode(*pc);
      pc->write_indexed(0x3C4, c.sequencer);
      pc->write_indexed(0x3CE, c.graphics);
      for (int i = 0; i < 4; ++i) pc->vga.set_plane_byte(i, 0x0103, 0x5A);  // something to keep or overwrite
      pc->next_frame();
      pc->m.run_until(pc->m.now() + 3'000'000'000);  // into the display
    }
    bulk.m.fill32(c.segment, c.offset, 0x04030201, c.count);
    // The cast wraps the offset at 64 KB, as the bulk fill must do within its segment.
    for (std::uint32_t i = 0; i < c.count; ++i)
      single.m.write32(c.segment, static_cast<std::uint16_t>(c.offset + 4 * i), 0x04030201);
    // Checked before any further frame runs, so the clocks differ only by what the stores
    // themselves cost.
    EXPECT_EQ(bulk.m.now(), single.m.now()) << c.name;
    bool same = true;
    for (int p = 0; p < 4 && same; ++p)
      for (std::uint32_t o = 0; o < 0x10000 && same; ++o)
        same = bulk.vga.plane_byte(p, static_cast<std::uint16_t>(o)) == single.vga.plane_byte(p, static_cast<std::uint16_t>(o));
    EXPECT_TRUE(same) << c.name;
    // Finishes the frame in which the stores fell. Its lines show how far the stores had got when
    // each was drawn, so a fill that lands all at once would differ here even with equal planes.
    bulk.next_frame();
    single.next_frame();
    EXPECT_EQ(bulk.sink.last.rgb, single.sink.last.rgb) << c.name << ": the frame drawn during the fill";
  }
}

}  // namespace
}  // namespace vga_test
