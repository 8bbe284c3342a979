#include "parts/showone/window_cube/file_picture.h"

#include <string>

namespace window_cube {

namespace {

constexpr std::uint8_t kDos = 0x21;

pc::Regs dos(pc::Machine& m, pc::Regs r) {
  m.interrupt(kDos, r);
  return r;
}

}  // namespace

FilePicture load_file_picture(pc::Machine& m, std::uint16_t name_segment) {
  FilePicture p;
  pc::Regs r;
  r.set_ah(0x48);
  r.set_bx(kFilePictureParagraphs);
  r = dos(m, r);
  if (r.carry()) {
    m.trace("window_cube: no memory for fendo1.dat; window B shows the cube's own texture");
    return p;
  }
  p.allocated = true;
  p.segment = r.ax();

  r = pc::Regs{};
  r.set_ax(0x3D00);
  r.ds = name_segment;
  r.set_dx(0);
  r = dos(m, r);
  if (r.carry()) {
    m.trace("window_cube: fendo1.dat cannot be opened; window B shows the cube's own texture");
    return p;
  }
  const std::uint16_t handle = r.ax();

  r = pc::Regs{};
  r.set_ah(0x3F);
  r.set_bx(handle);
  r.set_cx(kFilePictureBytes);
  r.ds = p.segment;
  r.set_dx(0);
  r = dos(m, r);
  p.bytes_read = r.carry() ? 0 : std::size_t{r.ax()};
  if (p.bytes_read > kFilePictureBytes) p.bytes_read = kFilePictureBytes;
  if (p.bytes_read < kFilePictureBytes)
    m.trace("window_cube: fendo1.dat holds " + std::to_string(p.bytes_read) +
            " of 49152 bytes; window B shows the cube's own texture beyond them");

  r = pc::Regs{};
  r.set_ah(0x3E);
  r.set_bx(handle);
  dos(m, r);
  return p;
}

void free_file_picture(pc::Machine& m, FilePicture& picture) {
  if (!picture.allocated) return;
  pc::Regs r;
  r.set_ah(0x49);
  r.es = picture.segment;
  dos(m, r);
  picture.allocated = false;
}

}  // namespace window_cube
