/*
 * Stores one run of pixels in unchained VGA memory, where a byte address holds four neighbouring
 * pixels, and later clears such runs. Each write returns a first byte and a count, which is all
 * the erasing has to go by. Columns index the mask tables directly, so they must be clipped
 * beforehand.
 */
#include "parts/showone/star_twister/pipeline/unchained_spans.h"

#include "frame/vga/ports.h"
#include "parts/showone/star_twister/pipeline/plane_masks.h"

namespace flat_triangle {

EraseSpanList::Record write_unchained_span(pc::Machine& m, std::uint16_t segment, std::int32_t row_offset,
                                           int left, int right, std::uint8_t colour) {
  const int bl = left >> 2;
  const int br = right >> 2;
  const auto first = static_cast<std::uint16_t>(row_offset + bl);
  const std::uint8_t lmask = left_plane_masks[static_cast<std::size_t>(left)];
  const std::uint8_t rmask = right_plane_masks[static_cast<std::size_t>(right)];
  if (bl == br) {
    frame::vga::port::set_map_mask(m, lmask & rmask);
    m.write8(segment, first, colour);
    return {first, 1};
  }
  frame::vga::port::set_map_mask(m, lmask);
  m.write8(segment, first, colour);
  frame::vga::port::set_map_mask(m, 0x0F);
  if (br - bl > 1)
    m.fill8(segment, static_cast<std::uint16_t>(row_offset + bl + 1), colour, static_cast<std::uint32_t>(br - bl - 1));
  frame::vga::port::set_map_mask(m, rmask);
  m.write8(segment, static_cast<std::uint16_t>(row_offset + br), colour);
  return {first, static_cast<std::uint16_t>(br - bl)};
}

void erase_recorded_spans(pc::Machine& m, std::uint16_t segment, const EraseSpanList& list) {
  frame::vga::port::set_map_mask(m, 0x0F);
  // Two separate end bytes give a count one below the bytes touched, which the extra dword makes
  // up: count 4 stands for 5 bytes and clears 8.
  list.for_each([&](EraseSpanList::Record r) { m.fill32(segment, r.offset, 0, (r.count >> 2) + 1u); });
}

}  // namespace flat_triangle
