#pragma once
#include <array>
#include <memory>

#include "platform/pc/pc.h"
#include "tests/frame/temp_folder.h"

namespace pillar_field_test {

// A fresh PC in BIOS mode 13h, as the parts before the pillar field leave it.
struct Mode13hPc {
  frame_test::TempFolder folder;
  std::unique_ptr<pc::Pc> pc;

  Mode13hPc() : pc(std::make_unique<pc::Pc>(folder.path())) {
    pc->dos.start_program();
    pc::Regs r = pc->machine.cpu();
    r.set_ax(0x0013);
    pc->machine.interrupt(0x10, r);
  }
  pc::Machine& m() { return pc->machine; }
  std::uint8_t pixel(int x, int y) { return m().read8(0xA000, static_cast<std::uint16_t>(320 * y + x)); }
  std::array<std::uint8_t, 320> row(int y) {
    std::array<std::uint8_t, 320> r{};
    for (int x = 0; x < 320; ++x) r[static_cast<std::size_t>(x)] = pixel(x, y);
    return r;
  }
};

}  // namespace pillar_field_test
