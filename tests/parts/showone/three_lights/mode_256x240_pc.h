#pragma once
#include <cstdint>

#include "frame/vga/copies.h"
#include "frame/vga/modes.h"
#include "tests/parts/support/part_pc.h"

namespace three_lights_test {

// A fresh PC in mode_256x240, set as the window cube sets it.
struct Mode256x240Pc : part_test::PartPc {
  Mode256x240Pc() {
    frame::vga::set_tweaked_mode(pc->machine, *frame::vga::copies::window_cube.set_tweaked_mode);
  }

  pc::Machine& machine() { return pc->machine; }
  const pc::Vga& vga() const { return pc->vga; }

  // Pixel (x, y) of the page at `page`.
  std::uint8_t pixel(std::uint16_t page, int x, int y) const {
    return pc->vga.plane_byte(x & 3, static_cast<std::uint16_t>(page + 64 * y + x / 4));
  }
};

}  // namespace three_lights_test
