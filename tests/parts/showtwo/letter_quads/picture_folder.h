#pragma once
#include <vector>

#include "assets/quads_picture/quads_picture.h"
#include "tests/parts/support/part_pc.h"

namespace letter_quads_test {

// A fresh PC whose current directory holds "GFX.DAT" (our picture, or the
// bytes given).
struct PictureFolderPc : part_test::PartPc {
  explicit PictureFolderPc(bool with_picture = true) : PictureFolderPc(with_picture ? picture() : std::vector<std::uint8_t>{}, with_picture) {}
  PictureFolderPc(const std::vector<std::uint8_t>& bytes, bool write = true) {
    if (write) put_file("GFX.DAT", bytes);
    shrink_program_block(0x3E80);
  }
  static const std::vector<std::uint8_t>& picture() {
    static const std::vector<std::uint8_t> p = assets::quads_picture::make_quads_picture();
    return p;
  }
  pc::Machine& m() { return pc->machine; }
  // The screen of mode 13h, read without emulated time.
  std::vector<std::uint8_t> screen() const {
    std::vector<std::uint8_t> s(64000);
    for (std::uint32_t o = 0; o < 64000; ++o) s[o] = pc->vga.plane_byte(static_cast<int>(o & 3), static_cast<std::uint16_t>(o & ~3u));
    return s;
  }
};

}  // namespace letter_quads_test
