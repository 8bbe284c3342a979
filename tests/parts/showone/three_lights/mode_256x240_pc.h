#pragma once
#include <cstdint>
#include <memory>

#include "frame/vga/copies.h"
#include "frame/vga/modes.h"
#include "platform/pc/pc.h"
#include "tests/frame/temp_folder.h"

namespace three_lights_test {

// A fresh PC in mode_256x240, set as the window cube sets it.
struct Mode256x240Pc {
  frame_test::TempFolder folder;
  std::unique_ptr<pc::Pc> pc;

  Mode256x240Pc() : pc(std::make_unique<pc::Pc>(folder.path())) {
    pc->dos.start_program();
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
