/*
 * Draws a known pattern in six video modes through VGA ports and memory, and computes the picture
 * each should give without using the VGA. Both sides share the pattern, glyph, DAC and overscan
 * definitions, so changing one of those changes the drawing and the expectation together. For each
 * mode mode_program sets it, tweaks it if needed, draws, and calls show, which loads the colours
 * and marks the trace. The order of kModes must match both those calls and the geometry table in
 * expected_mode_frames.
 */
#include "tests/host/mode_program.h"

#include <algorithm>
#include <functional>

#include "tests/host/run_support.h"

namespace host_test {
namespace {

// --- the patterns: a palette index for every pixel of every mode ---

// The DAC the program loads after each mode set: every entry a different colour.
std::uint8_t dac_red(int i) { return static_cast<std::uint8_t>(i & 63); }
std::uint8_t dac_green(int i) { return static_cast<std::uint8_t>((i * 5 + 7) & 63); }
// Red holds the low six bits of i and blue the inverted upper six, so together they tell all 256
// entries apart: 5 and 69 share red 5 but have blue 62 and 46.
std::uint8_t dac_blue(int i) { return static_cast<std::uint8_t>(63 - (i >> 2)); }
// Widens a 6-bit DAC value by repeating its top bits at the bottom, so that 63 becomes 255 and not
// 252; 32 becomes 130.
std::uint8_t eight_bits(std::uint8_t v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

// The BIOS's attribute palettes of modes 0Dh and 03h.
constexpr std::uint8_t kPalette0D[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                         0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
constexpr std::uint8_t kPalette03[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                         0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

int pattern_13h(int x, int y) { return (x + 3 * y) & 0xFF; }
int pattern_0dh(int x, int y) { return (x / 3 + y) & 0x0F; }
std::uint8_t glyph(int ch, int scan) { return static_cast<std::uint8_t>((ch * 37) ^ (scan * 11) ^ (scan << 5)); }
// Stays within 1-15, the characters draw_text loads glyphs for.
int text_char(int row, int col) { return 1 + (row + col) % 15; }
// The background stays within 0-7, which leaves bit 7, the blink or bright background bit, clear.
// Row 9, column 18 gives 0x12.
int text_attribute(int row, int col) { return ((row & 7) << 4) | (col & 15); }
int pattern_320x162(int x, int r) { return (x ^ (5 * r)) & 0xFF; }
int pattern_256x240(int x, int r) { return (2 * x + r) & 0xFF; }
int pattern_320x240_shown(int x, int r) { return (x + 7 * r + 100) & 0xFF; }  // page 1
int pattern_320x240_top(int x, int r) { return (3 * x + r) & 0xFF; }         // page 0

struct ModeSetup {
  const char* name;
  std::uint8_t overscan;
};
constexpr ModeSetup kModes[] = {{"13h", 0x21}, {"0Dh", 0x12}, {"03h", 0x07},
                                {"320x162", 0x44}, {"256x240", 0x55}, {"320x240", 0x66}};

// --- the program's side ---

void out_index(pc::Machine& m, std::uint16_t port, std::uint8_t index, std::uint8_t value) {
  // A 16-bit write puts the low byte in the index port and the high byte in the data port after
  // it: index 02h with value 0Fh goes out as 0F02h.
  m.out16(port, static_cast<std::uint16_t>(index | (value << 8)));
}

void load_dac(pc::Pc& pc) {
  // The index is written once; the DAC moves on to the next entry after every third data byte.
  pc.machine.out8(0x3C8, 0);
  for (int i = 0; i < 256; ++i) {
    pc.machine.out8(0x3C9, dac_red(i));
    pc.machine.out8(0x3C9, dac_green(i));
    pc.machine.out8(0x3C9, dac_blue(i));
  }
}

void set_overscan(pc::Pc& pc, std::uint8_t colour) {
  pc.machine.in8(0x3DA);        // attribute flip-flop to index
  pc.machine.out8(0x3C0, 0x31);  // overscan, palette source kept on
  pc.machine.out8(0x3C0, colour);
}

// Mode 13h tweaked into an unchained mode: the generic sequence.
void tweak_mode_13h(pc::Pc& pc, const std::vector<std::pair<std::uint8_t, std::uint8_t>>& pairs,
                    std::uint32_t clear_dwords) {
  pc::Machine& m = pc.machine;
  out_index(m, 0x3C4, 0x04, 0x06);  // chain-4 and odd/even off
  out_index(m, 0x3C4, 0x00, 0x01);  // synchronous reset
  m.out8(0x3C2, 0xE3);
  out_index(m, 0x3C4, 0x00, 0x03);
  m.out8(0x3D4, 0x11);
  std::uint8_t v = m.in8(0x3D5);
  // With bit 7 of register 11h set the CRTC ignores writes to 00h-07h, and every caller's pairs
  // include 06h and 07h.
  m.out8(0x3D5, v & 0x7F);  // unprotect CRTC 00h-07h
  // The order of the pairs matters: the values given for 11h (FEh and ACh) turn the protection on
  // again, so 00h-07h must come before it.
  for (auto [index, value] : pairs) out_index(m, 0x3D4, index, value);
  // With all four planes enabled one fill clears them together; otherwise pixels of earlier
  // drawing would remain in the others.
  out_index(m, 0x3C4, 0x02, 0x0F);
  m.fill32(0xA000, 0, 0, clear_dwords);
}

// Writes an unchained picture: pixel x of row r at byte base + r * row_bytes + x / 4 of plane x % 4.
void draw_unchained(pc::Pc& pc, std::uint16_t base, int row_bytes, int rows, const std::function<int(int, int)>& p) {
  // Going plane by plane needs only one map mask write per plane. With 80-byte rows and base 0,
  // pixel 5 of row 2 is byte 161 of plane 1.
  for (int plane = 0; plane < 4; ++plane) {
    out_index(pc.machine, 0x3C4, 0x02, static_cast<std::uint8_t>(1 << plane));
    for (int r = 0; r < rows; ++r)
      for (int b = 0; b < row_bytes; ++b)
        pc.machine.write8(0xA000, static_cast<std::uint16_t>(base + r * row_bytes + b),
                          static_cast<std::uint8_t>(p(4 * b + plane, r)));
  }
  out_index(pc.machine, 0x3C4, 0x02, 0x0F);
}

void draw_13h(pc::Pc& pc) {
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      pc.machine.write8(0xA000, static_cast<std::uint16_t>(320 * y + x), static_cast<std::uint8_t>(pattern_13h(x, y)));
}

void draw_0dh(pc::Pc& pc) {
  for (int plane = 0; plane < 4; ++plane) {
    out_index(pc.machine, 0x3C4, 0x02, static_cast<std::uint8_t>(1 << plane));
    for (int y = 0; y < 200; ++y)
      for (int b = 0; b < 40; ++b) {
        std::uint8_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint8_t>(((pattern_0dh(8 * b + i, y) >> plane) & 1) << (7 - i));
        pc.machine.write8(0xA000, static_cast<std::uint16_t>(40 * y + b), bits);
      }
  }
  out_index(pc.machine, 0x3C4, 0x02, 0x0F);
}

void draw_text(pc::Pc& pc) {
  pc::Machine& m = pc.machine;
  // Glyphs of characters 1-15 into plane 2, as a font loader does.
  out_index(m, 0x3C4, 0x02, 0x04);
  out_index(m, 0x3C4, 0x04, 0x07);
  out_index(m, 0x3CE, 0x04, 0x02);
  out_index(m, 0x3CE, 0x05, 0x00);
  out_index(m, 0x3CE, 0x06, 0x04);
  // A glyph slot is 32 bytes although the cells are 16 lines high, so the rest is cleared.
  for (int ch = 1; ch < 16; ++ch)
    for (int s = 0; s < 32; ++s) m.write8(0xA000, static_cast<std::uint16_t>(32 * ch + s), s < 16 ? glyph(ch, s) : 0);
  // Text addressing must be back before the cells are written: even addresses then reach plane 0
  // as characters and odd ones plane 1 as attributes, with the window at B800h and the font plane
  // write-protected.
  out_index(m, 0x3C4, 0x02, 0x03);
  out_index(m, 0x3C4, 0x04, 0x02);
  out_index(m, 0x3CE, 0x04, 0x00);
  out_index(m, 0x3CE, 0x05, 0x10);
  out_index(m, 0x3CE, 0x06, 0x0E);
  out_index(m, 0x3D4, 0x0A, 0x20);  // no cursor
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) {
      auto at = static_cast<std::uint16_t>(2 * (80 * row + col));
      m.write8(0xB800, at, static_cast<std::uint8_t>(text_char(row, col)));
      m.write8(0xB800, static_cast<std::uint16_t>(at + 1), static_cast<std::uint8_t>(text_attribute(row, col)));
    }
}

void show(pc::Pc& pc, const ModeSetup& mode) {
  // This follows the mode set because the BIOS loads its own colours when it sets a mode.
  load_dac(pc);
  set_overscan(pc, mode.overscan);
  wait_retrace_start(pc);  // the picture and its start address are taken from here on
  // Marking before the two frames are waited for lets a reader of the trace take the first frame
  // after the marker as this mode's.
  pc.machine.trace(std::string("mode ") + mode.name);
  wait_frames(pc, 2);
  if (on_mode_shown) on_mode_shown(mode.name);
}

}  // namespace

void (*on_mode_shown)(const std::string& name) = nullptr;

void mode_program(pc::Pc& pc) {
  set_bios_mode(pc, 0x13);
  draw_13h(pc);
  show(pc, kModes[0]);

  set_bios_mode(pc, 0x0D);
  draw_0dh(pc);
  show(pc, kModes[1]);

  set_bios_mode(pc, 0x03);
  draw_text(pc);
  show(pc, kModes[2]);

  // Starting from the BIOS mode again matters because the tweak changes only some registers and
  // would otherwise inherit the rest from text mode.
  set_bios_mode(pc, 0x13);
  tweak_mode_13h(pc, {{0x06, 0x40}, {0x07, 0x3E}, {0x09, 0x42}, {0x10, 0xFF}, {0x11, 0xFE},
                      {0x12, 0xFF}, {0x14, 0x00}, {0x15, 0xE7}, {0x16, 0x31}, {0x17, 0xE3}},
                 0x3200);
  // Each row covers three scan lines, so 487 visible lines need 163 rows, the last showing a
  // single line.
  draw_unchained(pc, 0, 80, 163, pattern_320x162);
  show(pc, kModes[3]);

  // mode_256x240 sets mode 13h and the misc byte itself, then sixteen pairs.
  set_bios_mode(pc, 0x13);
  tweak_mode_13h(pc, {{0x00, 0x5F}, {0x01, 0x3F}, {0x02, 0x42}, {0x03, 0x9F}, {0x04, 0x4C}, {0x05, 0x00},
                      {0x06, 0x0D}, {0x07, 0x3E}, {0x09, 0x41}, {0x10, 0xEA}, {0x11, 0xAC}, {0x12, 0xDF},
                      {0x14, 0x00}, {0x15, 0xE7}, {0x16, 0x06}, {0x17, 0xE3}},
                 0x4000);
  // The offset register counts two bytes per unit here: 20h gives the 64 bytes per row, or 256
  // pixels over four planes, that draw_unchained uses.
  out_index(pc.machine, 0x3D4, 0x13, 0x20);
  draw_unchained(pc, 0, 64, 240, pattern_256x240);
  show(pc, kModes[4]);

  // mode_320x240 showing its second page; past the line compare the display
  // restarts at address 0, the top of the first page.
  set_bios_mode(pc, 0x13);
  tweak_mode_13h(pc, {{0x06, 0x40}, {0x07, 0x3E}, {0x09, 0x01}, {0x10, 0xFF}, {0x11, 0xFE}, {0x12, 0xFF},
                      {0x14, 0x00}, {0x15, 0xE7}, {0x16, 0x23}, {0x17, 0xE3}, {0x18, 0xE0}},
                 0x3200);
  draw_unchained(pc, 0x5140, 80, 241, pattern_320x240_shown);
  draw_unchained(pc, 0, 80, 4, pattern_320x240_top);
  // High and low byte of start address 5140h, which must equal the base the second page was drawn
  // at.
  out_index(pc.machine, 0x3D4, 0x0C, 0x51);
  out_index(pc.machine, 0x3D4, 0x0D, 0x40);
  show(pc, kModes[5]);

  dos_exit(pc, 0);
}

std::vector<ModeExpectation> expected_mode_frames() {
  struct Geometry {
    int width, height;
    const char* rate;
    const char* start;
    std::function<int(int, int)> index;  // DAC index of pixel x on scan line l
  };
  const Geometry geometry[] = {
      {320, 400, "70.086", "0000", [](int x, int l) { return pattern_13h(x, l / 2); }},
      {320, 400, "70.086", "0000", [](int x, int l) { return kPalette0D[pattern_0dh(x, l / 2)]; }},
      {720, 400, "70.087", "0000",
       [](int x, int l) {
         int row = l / 16, col = x / 9, dot = x % 9;
         int a = text_attribute(row, col);
         bool on = dot < 8 && ((glyph(text_char(row, col), l % 16) >> (7 - dot)) & 1);
         return static_cast<int>(kPalette03[on ? a & 0x0F : (a >> 4) & 0x07]);
       }},
      {320, 487, "54.444", "0000", [](int x, int l) { return pattern_320x162(x, l / 3); }},
      {256, 480, "59.713", "0000", [](int x, int l) { return pattern_256x240(x, l / 2); }},
      // The line compare line (480) still shows the second page; the lines after it the first page's top.
      {320, 487, "54.444", "5140",
       [](int x, int l) { return l <= 480 ? pattern_320x240_shown(x, l / 2) : pattern_320x240_top(x, (l - 481) / 2); }},
  };
  std::vector<ModeExpectation> out;
  for (int m = 0; m < 6; ++m) {
    const Geometry& g = geometry[m];
    ModeExpectation e{kModes[m].name, g.width, g.height, g.rate, g.start, {}, {}};
    e.rgb.resize(static_cast<std::size_t>(g.width) * g.height * 3);
    for (int l = 0; l < g.height; ++l)
      for (int x = 0; x < g.width; ++x) {
        int i = g.index(x, l);
        std::uint8_t* p = &e.rgb[(static_cast<std::size_t>(l) * g.width + x) * 3];
        p[0] = eight_bits(dac_red(i));
        p[1] = eight_bits(dac_green(i));
        p[2] = eight_bits(dac_blue(i));
      }
    // The overscan value is a DAC index by itself and does not pass through the attribute
    // palettes.
    int b = kModes[m].overscan;
    e.border[0] = eight_bits(dac_red(b));
    e.border[1] = eight_bits(dac_green(b));
    e.border[2] = eight_bits(dac_blue(b));
    out.push_back(std::move(e));
  }
  return out;
}

// Scaling is done by render_canvas itself on the computed picture, so this expectation is
// independent of the VGA but not of the canvas code.
host::Canvas expected_canvas(const ModeExpectation& mode) {
  pc::FrameImage expected;
  expected.width = mode.width;
  expected.height = mode.height;
  expected.rgb = mode.rgb;
  std::copy(mode.border, mode.border + 3, expected.border);
  host::Canvas canvas;
  host::render_canvas(expected, canvas);
  return canvas;
}

}  // namespace host_test
