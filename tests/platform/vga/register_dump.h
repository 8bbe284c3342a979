#pragma once
#include <cstdint>
#include <vector>

#include "tests/platform/vga/vga_fixture.h"

namespace vga_test {

// Every VGA register a mode set loads, read back through the ports as a
// program would: misc, sequencer 00-04, CRTC 00-18, graphics 00-08, attribute 00-14.
struct RegisterDump {
  std::uint8_t misc = 0;
  std::vector<std::uint8_t> sequencer, crtc, graphics, attribute;
  bool operator==(const RegisterDump&) const = default;
};

inline RegisterDump dump_registers(VgaMachine& pc) {
  RegisterDump d;
  d.misc = pc.m.in8(0x3CC);
  for (std::uint8_t i = 0; i <= 0x04; ++i) d.sequencer.push_back(pc.read_indexed(0x3C4, i));
  for (std::uint8_t i = 0; i <= 0x18; ++i) d.crtc.push_back(pc.read_indexed(0x3D4, i));
  for (std::uint8_t i = 0; i <= 0x08; ++i) d.graphics.push_back(pc.read_indexed(0x3CE, i));
  for (std::uint8_t i = 0; i <= 0x14; ++i) {
    pc.m.in8(0x3DA);
    pc.m.out8(0x3C0, static_cast<std::uint8_t>(0x20 | i));
    d.attribute.push_back(pc.m.in8(0x3C1));
  }
  pc.m.in8(0x3DA);
  return d;
}

}  // namespace vga_test
