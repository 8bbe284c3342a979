#pragma once
#include <array>

#include "tests/parts/support/part_pc.h"

namespace pillar_field_test {

// A fresh PC in BIOS mode 13h, as the parts before the pillar field leave it.
struct Mode13hPc : part_test::PartPc {
  Mode13hPc() {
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
