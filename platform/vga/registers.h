#pragma once
#include <array>
#include <cstdint>

namespace pc::vga {

// The VGA's indexed register files as plain bytes, with named accessors for
// the bit fields the card acts on. Decoding of writes (what each index is,
// which bits are protected) lives in vga_ports.cpp.

// A 4-bit plane set -> a 32-bit mask with FFh in the byte of each plane.
constexpr std::uint32_t plane_bytes(std::uint32_t planes) {
  return ((planes & 1) ? 0x000000FFu : 0) | ((planes & 2) ? 0x0000FF00u : 0) | ((planes & 4) ? 0x00FF0000u : 0) |
         ((planes & 8) ? 0xFF000000u : 0);
}

// Sequencer, ports 3C4h/3C5h.
struct Sequencer {
  static constexpr int kCount = 5;
  std::array<std::uint8_t, kCount> r{};
  std::uint8_t index = 0;

  bool eight_dot_chars() const { return r[1] & 0x01; }   // 01h bit 0
  bool half_dot_clock() const { return r[1] & 0x08; }    // 01h bit 3
  bool screen_off() const { return r[1] & 0x20; }        // 01h bit 5
  std::uint8_t map_mask() const { return r[2] & 0x0F; }  // 02h
  // 03h: character map A (bits 5, 3-2) and B (bits 4, 1-0).
  int char_map_a() const { return ((r[3] >> 2) & 3) | ((r[3] >> 3) & 4); }
  int char_map_b() const { return (r[3] & 3) | ((r[3] >> 2) & 4); }
  bool odd_even_disabled() const { return r[4] & 0x04; }  // 04h bit 2
  bool chain4() const { return r[4] & 0x08; }             // 04h bit 3
};

// CRT controller, ports 3D4h/3D5h (3B4h/3B5h with monochrome addressing).
struct Crtc {
  static constexpr int kCount = 0x19;
  std::array<std::uint8_t, kCount> r{};
  std::uint8_t index = 0;

  int horizontal_total() const { return r[0x00] + 5; }        // characters per line
  int horizontal_display_end() const { return r[0x01] + 1; }  // displayed characters
  int vertical_total() const { return r[0x06] | ((r[0x07] & 0x01) << 8) | ((r[0x07] & 0x20) << 4); }
  int preset_row_scan() const { return r[0x08] & 0x1F; }
  int max_scan_line() const { return r[0x09] & 0x1F; }
  bool double_scan() const { return r[0x09] & 0x80; }
  std::uint16_t start_address() const { return static_cast<std::uint16_t>((r[0x0C] << 8) | r[0x0D]); }
  int vertical_retrace_start() const {
    return r[0x10] | ((r[0x07] & 0x04) << 6) | ((r[0x07] & 0x80) << 2);
  }
  int vertical_retrace_end() const { return r[0x11] & 0x0F; }  // compared with the line's low 4 bits
  bool write_protected() const { return r[0x11] & 0x80; }
  int vertical_display_end() const {
    return r[0x12] | ((r[0x07] & 0x02) << 7) | ((r[0x07] & 0x40) << 3);
  }
  int offset() const { return r[0x13]; }
  bool doubleword_mode() const { return r[0x14] & 0x40; }
  int vertical_blank_start() const {
    return r[0x15] | ((r[0x07] & 0x08) << 5) | ((r[0x09] & 0x20) << 4);
  }
  int vertical_blank_end() const { return r[0x16]; }  // compared with the line's low 8 bits
  bool address_wrap_bit15() const { return r[0x17] & 0x20; }
  bool byte_mode() const { return r[0x17] & 0x40; }
  int line_compare() const { return r[0x18] | ((r[0x07] & 0x10) << 4) | ((r[0x09] & 0x40) << 3); }
};

// Graphics controller, ports 3CEh/3CFh.
struct GraphicsController {
  static constexpr int kCount = 9;
  std::array<std::uint8_t, kCount> r{};
  std::uint8_t index = 0;

  std::uint8_t set_reset() const { return r[0] & 0x0F; }
  std::uint8_t enable_set_reset() const { return r[1] & 0x0F; }
  std::uint8_t colour_compare() const { return r[2] & 0x0F; }
  int rotate_count() const { return r[3] & 0x07; }
  int logical_function() const { return (r[3] >> 3) & 3; }  // 0 replace, 1 AND, 2 OR, 3 XOR
  int read_map() const { return r[4] & 0x03; }
  int write_mode() const { return r[5] & 0x03; }
  int read_mode() const { return (r[5] >> 3) & 1; }
  bool odd_even() const { return r[5] & 0x10; }
  bool shift_256() const { return r[5] & 0x40; }
  bool graphics() const { return r[6] & 0x01; }
  int memory_map() const { return (r[6] >> 2) & 3; }
  std::uint8_t colour_dont_care() const { return r[7] & 0x0F; }
  std::uint8_t bit_mask() const { return r[8]; }
};

// Attribute controller, port 3C0h (index and data through one flip-flop), read 3C1h.
struct AttributeController {
  static constexpr int kCount = 0x15;
  std::array<std::uint8_t, kCount> r{};
  std::uint8_t index = 0;            // bits 4-0
  bool palette_source = false;       // index bit 5: the display uses the palette
  bool expect_data = false;          // the flip-flop: false = next write is an index

  std::uint8_t palette(int i) const { return r[i] & 0x3F; }
  bool graphics() const { return r[0x10] & 0x01; }
  bool line_graphics() const { return r[0x10] & 0x04; }  // 9th dot repeats for C0h-DFh
  bool blink() const { return r[0x10] & 0x08; }
  bool eight_bit_colour() const { return r[0x10] & 0x40; }
  bool palette_bits_54_from_select() const { return r[0x10] & 0x80; }
  std::uint8_t overscan() const { return r[0x11]; }
  std::uint8_t plane_enable() const { return r[0x12] & 0x0F; }
  std::uint8_t pel_panning() const { return r[0x13] & 0x0F; }
  std::uint8_t colour_select() const { return r[0x14] & 0x0F; }

  // A 4-bit attribute through the palette to a DAC index.
  std::uint8_t dac_index(int value) const {
    std::uint8_t p = palette(value & 0x0F);
    std::uint8_t low = palette_bits_54_from_select() ? static_cast<std::uint8_t>((p & 0x0F) | ((r[0x14] & 3) << 4))
                                                     : p;
    return static_cast<std::uint8_t>(low | ((r[0x14] & 0x0C) << 4));
  }
};

// Miscellaneous output register (write 3C2h, read 3CCh).
struct MiscOutput {
  std::uint8_t value = 0;
  bool colour_io() const { return value & 0x01; }
  int clock_select() const { return (value >> 2) & 3; }
};

}  // namespace pc::vga
