#pragma once
#include <sstream>
#include <vector>

#include "frame/vga/dac.h"
#include "frame/vga/modes.h"
#include "frame/vga/palette.h"
#include "tests/parts/support/part_pc.h"

namespace distortion_test {

struct DosCall {
  std::uint8_t ah;
  std::uint16_t bx, cx, dx;
};

// A PC in mode_13h with a black palette, as the letter quads leaves it, its
// block shrunk as the demo frame does, and `texture` as "texmap.bin" unless
// there is none.
struct DistortionPc : part_test::PartPc {
  explicit DistortionPc(const std::vector<std::uint8_t>* texture) {
    if (texture) put_file("texmap.bin", *texture);
    pc->dos.set_output(output);
    shrink_program_block(0x3E80);
    frame::vga::set_bios_mode(pc->machine, 0x13);
    static const frame::vga::DacPalette black{};
    frame::vga::set_dac_block(pc->machine, frame::vga::DacBlockCopy{}, black, 0, 768);
    pc->machine.on_software_interrupt([this](std::uint8_t n, const pc::Regs& regs) {
      if (n == 0x21) dos.push_back({regs.ah(), regs.bx(), regs.cx(), regs.dx()});
    });
  }
  std::uint8_t pixel(int x, int y) const {
    const auto offset = static_cast<std::uint16_t>(y * 320 + x);
    return pc->vga.plane_byte(offset & 3, offset & 0xFFFC);  // chain-4: plane = address AND 3
  }
  std::vector<std::uint8_t> ahs() const {
    std::vector<std::uint8_t> out;
    for (const DosCall& d : dos) out.push_back(d.ah);
    return out;
  }
  std::ostringstream output;
  std::vector<DosCall> dos;
};

// A texture whose bytes tell their offsets apart.
inline std::vector<std::uint8_t> numbered_texture() {
  std::vector<std::uint8_t> t(65536);
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<std::uint8_t>(i * 7 + i / 256 * 3 + 1);
  return t;
}

}  // namespace distortion_test
