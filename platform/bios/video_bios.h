#pragma once
#include <cstdint>

#include "platform/core/machine.h"
#include "platform/vga/vga.h"

namespace pc {

// Interrupt 10h. Function 00h sets mode 03h, 0Dh or 13h: the mode's register
// tables, its default DAC, pel mask FFh, start address 0, the attribute
// flip-flop at the index with the palette on, and cleared video memory (text:
// B8000h filled with 0720h and the font loaded into plane 2). Bit 7 of the mode
// number keeps video memory as it is. Function 0Fh reports the mode.
//
// The BIOS programs the card's registers through the card's own ports, in the
// order a routine in ROM would, and fills its memory straight into the planes
// (Vga::clear_planes() and set_plane_byte(), past the CPU's write path, so no
// sequencer or graphics setting is needed for it); none of it costs emulated
// time. Construction is the power-on self test: it sets mode 03h at time 0.
class VideoBios {
 public:
  VideoBios(Machine& machine, Vga& vga);
  void set_mode(std::uint8_t mode);
  std::uint8_t current_mode() const { return mode_; }

 private:
  void program_registers(std::uint8_t mode);
  void clear_memory(bool text);
  void load_font();
  void write_bios_data(std::uint8_t mode);

  Machine& machine_;
  Vga& vga_;
  std::uint8_t mode_ = 0x03;
};

}  // namespace pc
