// Lines kept from frame to frame: the frame buffer keeps a line whose inputs
// have not changed since the frame before, so every change between two frames
// must show in the second, and the names the frames carry for their pixels
// (picture and line ids) must never name two different pictures.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/platform/vga/vga_fixture.h"

namespace vga_test {
namespace {

void show(VgaMachine& pc) {
  pc.next_frame();
  pc.next_frame();
}

void set_start(VgaMachine& pc, std::uint16_t start) {
  pc.write_indexed(0x3D4, {{0x0C, static_cast<std::uint8_t>(start >> 8)}, {0x0D, static_cast<std::uint8_t>(start)}});
}

void set_attribute(VgaMachine& pc, std::uint8_t index, std::uint8_t value) {
  pc.m.in8(0x3DA);
  pc.m.out8(0x3C0, static_cast<std::uint8_t>(0x20 | index));
  pc.m.out8(0x3C0, value);
}

// 13h with rows of stripes in the first 64000 bytes and other stripes past them.
void mode13_stripes(VgaMachine& pc) {
  pc.set_mode(0x13);
  for (int y = 0; y < 204; ++y)
    for (int x = 0; x < 320; x += 4)
      pc.m.write32(0xA000, static_cast<std::uint16_t>(y * 320 + x),
                   0x01010101u * static_cast<std::uint32_t>(y < 200 ? 1 + (y / 8 + x / 32) % 7 : 9 + x / 64));
  pc.set_colour(3, 63, 0, 0);
}

// Unchained 320x240, the rows of page 0 in stripes, page 1 (at 8000h) a copy of
// page 0 (with the row past the last that the line compare line shows).
void unchained_pages(VgaMachine& pc) {
  set_mode_320x240(pc);
  pc.write_indexed(0x3C4, {{0x02, 0x0F}});
  for (int page : {0, 0x8000})
    for (int y = 0; y < 241; ++y)
      for (int b = 0; b < 80; ++b)
        pc.m.write8(0xA000, static_cast<std::uint16_t>(page + y * 80 + b), static_cast<std::uint8_t>(1 + (y / 10) % 5));
}

// Mode 0Dh with a pattern on every plane.
void mode0d_pattern(VgaMachine& pc) {
  pc.set_mode(0x0D);
  for (int plane = 0; plane < 4; ++plane)
    for (int offset = 0; offset < 8000; ++offset)
      pc.vga.set_plane_byte(plane, static_cast<std::uint16_t>(offset),
                            static_cast<std::uint8_t>((offset * (plane + 3)) >> (plane + 1)));
}

// Mode 03h with a screen of characters in several colours.
void text_screen(VgaMachine& pc) {
  for (int i = 0; i < 80 * 25; ++i)
    pc.m.write16(0xB800, static_cast<std::uint16_t>(2 * i),
                 static_cast<std::uint16_t>(('A' + i % 26) | ((1 + i % 15) << 8) | ((i / 80 % 16) << 12)));
}

void write_crtc_bits(VgaMachine& pc, std::uint8_t index, std::uint8_t clear, std::uint8_t set) {
  std::uint8_t v = pc.read_indexed(0x3D4, index);
  pc.write_indexed(0x3D4, {{index, static_cast<std::uint8_t>((v & ~clear) | set)}});
}

// Every line id a frame carries, with the bytes it named the first time: an id
// seen again must name the same bytes, and frames with one picture id the same picture.
class IdRecord {
 public:
  void check(const pc::FrameImage& f, const std::string& where) {
    ASSERT_EQ(f.line_ids.size(), static_cast<std::size_t>(f.height)) << where;
    std::size_t row = static_cast<std::size_t>(f.width) * 3;
    for (int y = 0; y < f.height; ++y) {
      std::vector<std::uint8_t> bytes(f.rgb.begin() + static_cast<std::ptrdiff_t>(row * y),
                                      f.rgb.begin() + static_cast<std::ptrdiff_t>(row * (y + 1)));
      auto [it, fresh] = lines_.try_emplace(f.line_ids[static_cast<std::size_t>(y)], bytes);
      if (!fresh && it->second != bytes) {
        ADD_FAILURE() << where << ": line " << y << " has id " << it->first << " for other bytes";
        return;
      }
    }
    auto [it, fresh] = pictures_.try_emplace(f.picture_id, f.rgb);
    EXPECT_NE(f.picture_id, 0u) << where;
    EXPECT_TRUE(fresh || it->second == f.rgb) << where << ": picture id " << f.picture_id << " for another picture";
  }

 private:
  std::map<std::uint64_t, std::vector<std::uint8_t>> lines_;
  std::map<std::uint64_t, std::vector<std::uint8_t>> pictures_;
};

// A picture is set up and shown for a while, then one thing changes between
// two frames; the next frame must equal the frame of a machine that had the
// change made before it showed anything.
TEST(KeptLines, AChangeBetweenFramesShowsInTheNextFrame) {
  struct Case {
    const char* name;
    void (*setup)(VgaMachine&);
    void (*change)(VgaMachine&);
  };
  const Case cases[] = {
      {"13h: a pixel in a shown row", mode13_stripes, [](VgaMachine& pc) { pc.m.write8(0xA000, 120 * 320 + 33, 5); }},
      {"13h one line a row: a pixel in a row above rows that stay",
       [](VgaMachine& pc) {
         mode13_stripes(pc);
         write_crtc_bits(pc, 0x09, 0x9F, 0);  // no double scan, one scan line a row
       },
       [](VgaMachine& pc) { pc.m.write8(0xA000, 120 * 320 + 33, 5); }},
      {"13h: a doubleword through the bulk fill", mode13_stripes,
       [](VgaMachine& pc) { pc.m.fill32(0xA000, 7 * 320 + 64, 0x04030201u, 3); }},
      {"13h: a byte through the bit mask", mode13_stripes,
       [](VgaMachine& pc) {
         pc.m.read8(0xA000, 0);  // the latches
         pc.write_indexed(0x3CE, {{0x08, 0x0F}});
         pc.m.write8(0xA000, 50 * 320 + 200, 0xFF);
         pc.write_indexed(0x3CE, {{0x08, 0xFF}});
       }},
      {"13h: a colour on screen", mode13_stripes, [](VgaMachine& pc) { pc.set_colour(3, 0, 63, 0); }},
      {"13h: the pel mask", mode13_stripes, [](VgaMachine& pc) { pc.m.out8(0x3C6, 0x03); }},
      {"13h: the pel mask FEh, which leaves the colour of entry 255 as it was", mode13_stripes,
       [](VgaMachine& pc) { pc.m.out8(0x3C6, 0xFE); }},
      {"13h: the start address", mode13_stripes, [](VgaMachine& pc) { set_start(pc, 80 * 3 + 1); }},
      {"13h: the start address into the rows past the picture", mode13_stripes,
       [](VgaMachine& pc) { set_start(pc, 16000 - 80); }},
      {"13h: a split screen from line 100", mode13_stripes,
       [](VgaMachine& pc) {
         write_crtc_bits(pc, 0x07, 0x10, 0);
         write_crtc_bits(pc, 0x09, 0x40, 0);
         pc.write_indexed(0x3D4, {{0x18, 100}});
         set_start(pc, 80 * 40);
       }},
      {"13h: the maximum scan line", mode13_stripes, [](VgaMachine& pc) { write_crtc_bits(pc, 0x09, 0x1F, 3); }},
      {"13h: the offset", mode13_stripes, [](VgaMachine& pc) { pc.write_indexed(0x3D4, {{0x13, 0x30}}); }},
      {"13h: screen off", mode13_stripes, [](VgaMachine& pc) { pc.write_indexed(0x3C4, {{0x01, 0x21}}); }},
      {"13h: the palette given to the CPU", mode13_stripes,
       [](VgaMachine& pc) {
         set_attribute(pc, 0x11, 3);
         pc.m.in8(0x3DA);
         pc.m.out8(0x3C0, 0x11);
       }},
      {"13h: the border colour alone", mode13_stripes, [](VgaMachine& pc) { set_attribute(pc, 0x11, 3); }},
      {"13h to text mode", mode13_stripes, [](VgaMachine& pc) { pc.set_mode(0x03); }},
      {"unchained: the other page, the same rows", unchained_pages, [](VgaMachine& pc) { set_start(pc, 0x8000); }},
      {"unchained: one plane of a byte", unchained_pages,
       [](VgaMachine& pc) {
         pc.write_indexed(0x3C4, {{0x02, 0x04}});
         pc.m.write8(0xA000, 30 * 80 + 9, 6);
       }},
      {"unchained: a write into the page not shown", unchained_pages,
       [](VgaMachine& pc) { pc.m.write8(0xA000, 0x8000 + 30 * 80 + 9, 6); }},
      {"0Dh: a plane byte", mode0d_pattern, [](VgaMachine& pc) { pc.vga.set_plane_byte(2, 40 * 50 + 7, 0x5A); }},
      {"0Dh: an attribute palette entry", mode0d_pattern, [](VgaMachine& pc) { set_attribute(pc, 0x05, 0x3F); }},
      {"0Dh: colour plane enable", mode0d_pattern, [](VgaMachine& pc) { set_attribute(pc, 0x12, 0x05); }},
      {"0Dh: a DAC colour", mode0d_pattern, [](VgaMachine& pc) { pc.set_colour(0x3F, 10, 20, 30); }},
      {"text: a character's attribute", text_screen, [](VgaMachine& pc) { pc.m.write8(0xB800, 2 * 85 + 1, 0x4E); }},
      {"text: a row of a glyph in the font", text_screen,
       [](VgaMachine& pc) { pc.vga.set_plane_byte(2, static_cast<std::uint16_t>('C' * 32 + 5), 0xA5); }},
      {"text: the character map", text_screen, [](VgaMachine& pc) { pc.write_indexed(0x3C4, {{0x03, 0x05}}); }},
      {"text: blink off", text_screen, [](VgaMachine& pc) { set_attribute(pc, 0x10, 0x04); }},
      {"text: the preset row scan", text_screen, [](VgaMachine& pc) { pc.write_indexed(0x3D4, {{0x08, 0x05}}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IdRecord ids;
    VgaMachine pc;
    c.setup(pc);
    show(pc);
    ids.check(pc.sink.last, "before");
    const pc::FrameImage before = pc.sink.last;
    c.change(pc);
    pc.next_frame();
    ids.check(pc.sink.last, "the frame of the change");
    pc.next_frame();
    ids.check(pc.sink.last, "after");

    VgaMachine fresh;
    c.setup(fresh);
    c.change(fresh);
    show(fresh);
    ASSERT_EQ(pc.sink.last.width, fresh.sink.last.width);
    ASSERT_EQ(pc.sink.last.height, fresh.sink.last.height);
    EXPECT_TRUE(pc.sink.last.rgb == fresh.sink.last.rgb) << "the frame after the change differs from a fresh one";
    EXPECT_EQ(std::vector<std::uint8_t>(pc.sink.last.border, pc.sink.last.border + 3),
              std::vector<std::uint8_t>(fresh.sink.last.border, fresh.sink.last.border + 3));
    bool picture_moved = pc.sink.last.rgb != before.rgb;
    EXPECT_EQ(pc.sink.last.picture_id != before.picture_id, picture_moved);
    pc.next_frame();
    ids.check(pc.sink.last, "later");
    EXPECT_TRUE(pc.sink.last.rgb == fresh.sink.last.rgb);
  }
}

// Blanking moved mid-frame onto the middle line of a row: the line after it
// shows the row again, drawn anew, not copied from the blank line above it.
TEST(KeptLines, ABlankLineInsideARowIsNotCopiedToTheLineBelowIt) {
  struct Case {
    const char* name;
    void (*setup)(VgaMachine&);  // lines 300-302 show one row in a colour
  };
  const Case cases[] = {
      {"unchained, three lines a row",
       [](VgaMachine& pc) {
         set_mode_320x162(pc);
         for (int b = 0; b < 80; ++b) pc.m.write8(0xA000, static_cast<std::uint16_t>(100 * 80 + b), 7);
       }},
      {"sixteen colours, eight lines a row",
       [](VgaMachine& pc) {
         pc.set_mode(0x0D);
         write_crtc_bits(pc, 0x09, 0x1F, 3);  // double scan, four scan lines a row
         for (int plane = 0; plane < 4; ++plane)
           for (int b = 0; b < 40; ++b) pc.vga.set_plane_byte(plane, static_cast<std::uint16_t>(37 * 40 + b), 0xFF);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VgaMachine pc;
    c.setup(pc);
    show(pc);
    while (pc.vga.current_line() != 290) pc.m.run_until(pc.vga.next_line_start());
    // Blank start 12Dh (bit 8 stays set in the overflow register), blank end
    // on the next line.
    pc.write_indexed(0x3D4, {{0x15, 0x2D}, {0x16, 0x2E}});
    pc.next_frame();
    ASSERT_NE(pc.sink.pixel(5, 300), 0u);
    EXPECT_EQ(pc.sink.pixel(5, 301), 0u);
    EXPECT_EQ(pc.sink.pixel(5, 302), pc.sink.pixel(5, 300));
  }
}

// What does not change the picture keeps its name, so that a sink need not
// look at the pixels again.
TEST(KeptLines, APictureThatStaysTheSameKeepsItsIds) {
  struct Case {
    const char* name;
    void (*setup)(VgaMachine&);
    void (*change)(VgaMachine&);
  };
  const Case cases[] = {
      {"nothing", mode13_stripes, [](VgaMachine&) {}},
      {"13h: a colour written again as it is", mode13_stripes, [](VgaMachine& pc) { pc.set_colour(3, 63, 0, 0); }},
      {"13h: a pixel written with the value it has", mode13_stripes,
       [](VgaMachine& pc) { pc.m.write8(0xA000, 0, pc.m.read8(0xA000, 0)); }},
      {"13h: the border colour", mode13_stripes, [](VgaMachine& pc) { set_attribute(pc, 0x11, 3); }},
      {"unchained: a page flip to a page with the same rows", unchained_pages,
       [](VgaMachine& pc) { set_start(pc, 0x8000); }},
      {"text: a character written as it is", text_screen,
       [](VgaMachine& pc) { pc.m.write16(0xB800, 200, pc.m.read16(0xB800, 200)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VgaMachine pc;
    c.setup(pc);
    show(pc);
    const pc::FrameImage before = pc.sink.last;
    c.change(pc);
    show(pc);
    EXPECT_EQ(pc.sink.last.picture_id, before.picture_id);
    EXPECT_EQ(pc.sink.last.line_ids, before.line_ids);
    EXPECT_TRUE(pc.sink.last.rgb == before.rgb);
  }
}

// 13h shows each row on two lines: the second line is the first's copy and
// carries its id; a row changed between its two lines gives them ids of their own.
TEST(KeptLines, ALineCopiedFromTheLineAboveSharesItsId) {
  VgaMachine pc;
  mode13_stripes(pc);
  show(pc);
  for (int y = 0; y < 400; y += 2)
    EXPECT_EQ(pc.sink.last.line_ids[static_cast<std::size_t>(y)], pc.sink.last.line_ids[static_cast<std::size_t>(y) + 1])
        << y;
  EXPECT_NE(pc.sink.last.line_ids[0], pc.sink.last.line_ids[2]);
}

}  // namespace
}  // namespace vga_test
