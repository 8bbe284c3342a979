/*
 * Loads a picture file into a DOS memory block and later releases that block. Failures are not
 * fatal: the returned record tells the caller whether a block exists and how many of its bytes are
 * valid. A failed open still leaves the block allocated, so free_file_picture is due in that case
 * too.
 */
#include "parts/showone/window_cube/file_picture.h"

#include <string>

#include "platform/dos/dos_requests.h"

namespace window_cube {

namespace dos = pc::dos_requests;

FilePicture load_file_picture(pc::Machine& m, std::uint16_t name_segment) {
  FilePicture p;
  pc::Regs r = dos::allocate(m, kFilePictureParagraphs);
  if (r.carry()) {
    m.trace("window_cube: no memory for fendo1.dat; window B shows the cube's own texture");
    return p;
  }
  p.allocated = true;
  p.segment = r.ax();

  r = dos::open(m, pc::FarPtr{0, name_segment});
  if (r.carry()) {
    m.trace("window_cube: fendo1.dat cannot be opened; window B shows the cube's own texture");
    return p;
  }
  // Kept apart because the read below overwrites r, and the close still needs the handle.
  const std::uint16_t handle = r.ax();

  r = dos::read(m, handle, kFilePictureBytes, pc::FarPtr{0, p.segment});
  p.bytes_read = r.carry() ? 0 : std::size_t{r.ax()};
  if (p.bytes_read > kFilePictureBytes) p.bytes_read = kFilePictureBytes;
  if (p.bytes_read < kFilePictureBytes)
    m.trace("window_cube: fendo1.dat holds " + std::to_string(p.bytes_read) +
            " of 49152 bytes; window B shows the cube's own texture beyond them");

  dos::close(m, handle);
  return p;
}

void free_file_picture(pc::Machine& m, FilePicture& picture) {
  if (!picture.allocated) return;
  dos::free(m, picture.segment);
  // Clearing the flag makes a second call do nothing instead of freeing the segment twice.
  picture.allocated = false;
}

}  // namespace window_cube
