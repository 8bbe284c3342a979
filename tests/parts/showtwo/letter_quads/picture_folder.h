#pragma once
#include <fstream>
#include <memory>

#include "assets/quads_picture/quads_picture.h"
#include "platform/pc/pc.h"
#include "tests/frame/temp_folder.h"

namespace letter_quads_test {

// A fresh PC whose current directory holds "GFX.DAT" (our picture, or the
// bytes given).
struct PictureFolderPc {
  frame_test::TempFolder folder;
  std::unique_ptr<pc::Pc> pc;

  explicit PictureFolderPc(bool with_picture = true) : PictureFolderPc(with_picture ? picture() : std::vector<std::uint8_t>{}, with_picture) {}
  PictureFolderPc(const std::vector<std::uint8_t>& bytes, bool write = true) {
    if (write) {
      std::ofstream f(folder.path() / "GFX.DAT", std::ios::binary);
      f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    pc = std::make_unique<pc::Pc>(folder.path());
    pc->dos.start_program();
    // As the demo's start-up does: the program's block shrunk to 3E80h paragraphs.
    pc::Regs r;
    r.set_ah(0x4A);
    r.es = pc->dos.psp();
    r.set_bx(0x3E80);
    pc->machine.interrupt(0x21, r);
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
