// The CPU's read path out of the four planes.
#include "platform/vga/vga.h"

namespace pc {

std::uint8_t Vga::mem_read8(std::uint32_t offset) {
  offset &= 0xFFFF;
  std::uint32_t plane_offset;
  int plane;
  if (seq_.chain4()) {
    plane_offset = offset & ~3u;
    plane = static_cast<int>(offset & 3);
  } else if (gc_.odd_even()) {
    plane_offset = offset & ~1u;
    plane = (gc_.read_map() & 2) | static_cast<int>(offset & 1);
  } else {
    plane_offset = offset;
    plane = gc_.read_map();
  }
  latch_ = load_word(plane_offset);
  if (gc_.read_mode() == 0) return static_cast<std::uint8_t>(latch_ >> (8 * plane));

  // Read mode 1: a bit is 1 where every plane that takes part (colour don't
  // care) equals its colour-compare bit.
  std::uint8_t differs = 0;
  for (int p = 0; p < 4; ++p) {
    if (!(gc_.colour_dont_care() & (1 << p))) continue;
    std::uint8_t want = (gc_.colour_compare() & (1 << p)) ? 0xFF : 0x00;
    differs |= static_cast<std::uint8_t>((latch_ >> (8 * p)) ^ want);
  }
  return static_cast<std::uint8_t>(~differs);
}

}  // namespace pc
