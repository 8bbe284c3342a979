// Development tool: sets every mode the programs use, draws a test pattern and
// writes the next frame of each as a PNG into the folder given on the command
// line, for looking at.
#include <cstdio>
#include <string>

#include "host/outputs/png_writer.h"
#include "tests/platform/vga/vga_fixture.h"

using namespace vga_test;

namespace {

// Shows all 256 colours in a 16 by 16 grid of cells 20 pixels wide and 13 high; the last row has
// only 5 lines. Pixel (45, 30) gets 2 * 16 + 2 = 34.
void draw_256_chained(VgaMachine& pc) {
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      pc.m.write8(0xA000, static_cast<std::uint16_t>(y * 320 + x), static_cast<std::uint8_t>((y / 13) * 16 + x / 20));
}

void draw_unchained(VgaMachine& pc, int width, int rows) {
  int stride = width / 4;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < width; ++x) {
      // Selects the one plane that holds this pixel: index 2, the map mask, in the low byte and
      // the mask in the high byte. For x = 6 the word is 0402h, plane 2, at byte 1 of the row.
      pc.m.out16(0x3C4, static_cast<std::uint16_t>(0x02 | ((1 << (x & 3)) << 8)));
      std::uint8_t c = static_cast<std::uint8_t>(((x / 16) + (y / 16)) & 1 ? 32 + (x * 24 / width) : 16 + y * 16 / rows);
      // A one-pixel frame in colour 15 shows whether the mode displays the picture right to its
      // edges.
      if (x == 0 || y == 0 || x == width - 1 || y == rows - 1) c = 15;
      pc.m.write8(0xA000, static_cast<std::uint16_t>(y * stride + x / 4), c);
    }
}

// In write mode 2 the low four bits of the written byte are the colour, spread over the four
// planes, and the bit mask picks the pixel.
void draw_planar(VgaMachine& pc) {
  pc.write_indexed(0x3CE, {{0x05, 0x02}});  // write mode 2
  for (int y = 0; y < 200; ++y)
    for (int xb = 0; xb < 40; ++xb) {
      for (int bit = 0; bit < 8; ++bit) {
        int x = xb * 8 + (7 - bit);
        // Bits outside the mask are written back from the latches, so without this read the other
        // seven pixels of the byte would be overwritten with stale data.
        pc.m.read8(0xA000, static_cast<std::uint16_t>(y * 40 + xb));  // load the latches
        pc.write_indexed(0x3CE, {{0x08, static_cast<std::uint8_t>(1 << bit)}});
        pc.m.write8(0xA000, static_cast<std::uint16_t>(y * 40 + xb), static_cast<std::uint8_t>((x / 20 + y / 50) & 15));
      }
    }
  // Back to write mode 0 with every bit enabled, so later writes store plain bytes.
  pc.write_indexed(0x3CE, {{0x05, 0x00}, {0x08, 0xFF}});
}

void draw_text(VgaMachine& pc) {
  const char* lines[] = {"The quick brown fox jumps over the lazy dog. 0123456789",
                         "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG! (){}[]<>?/\\|@#$%^&*_+-=~`'\";:,."};
  for (int row = 0; row < 2; ++row)
    for (int i = 0; lines[row][i]; ++i)
      pc.m.write16(0xB800, static_cast<std::uint16_t>(row * 160 + i * 2),
                   static_cast<std::uint16_t>(static_cast<std::uint8_t>(lines[row][i]) | 0x0700));
  // All 256 characters, 64 to a row from row 4. The foreground runs from 1 to 15 and is never 0,
  // which would be black on black.
  for (int ch = 0; ch < 256; ++ch)
    pc.m.write16(0xB800, static_cast<std::uint16_t>((4 + ch / 64) * 160 + (ch % 64) * 2),
                 static_cast<std::uint16_t>(ch | (((ch / 16) % 15 + 1) << 8)));
  // Attributes 00h to 7Fh on every second column, 32 to a row: a = 35 lands in row 11, column 6.
  for (int a = 0; a < 128; ++a)
    pc.m.write16(0xB800, static_cast<std::uint16_t>((10 + a / 32) * 160 + (a % 32) * 4), static_cast<std::uint16_t>('A' | (a << 8)));
  pc.m.write16(0xB800, static_cast<std::uint16_t>(24 * 160 + 79 * 2), 0x4F21);
}

void save(VgaMachine& pc, const std::string& dir, const char* name) {
  // The first frame may have begun before the drawing was done, so the second is the one saved.
  pc.next_frame();
  pc.next_frame();
  std::string path = dir + "/" + name + ".png";
  host::write_png(path, pc.sink.last.width, pc.sink.last.height, pc.sink.last.rgb.data());
  std::printf("%s: %dx%d %.3f Hz start %04X\n", path.c_str(), pc.sink.last.width, pc.sink.last.height,
              pc.sink.last.refresh_hz(), pc.sink.last.start_address);
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : ".";
  {
    VgaMachine pc;
    save(pc, dir, "power_on");
    draw_text(pc);
    save(pc, dir, "mode_03h");
  }
  {
    VgaMachine pc;
    pc.set_mode(0x13);
    draw_256_chained(pc);
    save(pc, dir, "mode_13h");
  }
  {
    VgaMachine pc;
    pc.set_mode(0x0D);
    draw_planar(pc);
    save(pc, dir, "mode_0dh");
  }
  {
    VgaMachine pc;
    set_mode_320x162(pc);
    draw_unchained(pc, 320, 162);
    save(pc, dir, "mode_320x162");
  }
  {
    VgaMachine pc;
    set_mode_256x240(pc);
    draw_unchained(pc, 256, 240);
    save(pc, dir, "mode_256x240");
  }
  {
    VgaMachine pc;
    set_mode_320x240(pc);
    draw_unchained(pc, 320, 240);
    save(pc, dir, "mode_320x240");
  }
  return 0;
}
