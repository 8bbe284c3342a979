#pragma once
#include <cstdint>

#include "frame/vga/ports.h"
#include "platform/core/machine.h"

namespace frame::vga {

// How a part's copy of the span writer stores a span's whole bytes.
struct UnchainedSpanCopy {
  enum class Whole : std::uint8_t {
    bytes,              // one byte store each (rep stosb)
    dwords_then_bytes,  // doublewords as far as they fit, then single bytes (rep stosd, then stosb)
  };
  Whole whole = Whole::bytes;
  // A left end that covers all four planes is the first of the whole bytes,
  // not an end byte of its own under its mask.
  bool full_left_end_is_whole = false;
  // The map mask goes to all four planes only where whole bytes follow.
  bool all_planes_only_for_whole_bytes = false;
};

// Fills columns left to right (left <= right) of the row from byte
// `row_start` of an unchained 256-colour page at `segment` (four pixels a
// byte, one per plane) with `colour`, in the stores of the part's `copy`: the
// left end byte under the mask of its planes from left's on, the whole bytes
// between with all four planes, the right end byte under the mask of its
// planes up to right's; both ends in one byte, a single store under both
// masks. Leaves the map mask at the right end's.
// Always inlined: a part's rows call it with their copy as a constant, and a
// short row's stores cost little more than a call.
[[gnu::always_inline]] inline void fill_unchained_span(pc::Machine& m, const UnchainedSpanCopy& copy,
                                                       std::uint16_t segment, std::uint16_t row_start, int left,
                                                       int right, std::uint8_t colour) {
  const int first = left >> 2;
  const int last = right >> 2;
  const auto at = [row_start](int byte) { return static_cast<std::uint16_t>(row_start + byte); };
  const auto left_planes = static_cast<std::uint8_t>((0x0F << (left & 3)) & 0x0F);
  const auto right_planes = static_cast<std::uint8_t>(0x0F >> (3 - (right & 3)));
  if (first == last) {
    port::set_map_mask(m, left_planes & right_planes);
    m.write8(segment, at(first), colour);
    return;
  }
  int whole = first + 1;
  if (copy.full_left_end_is_whole && left_planes == 0x0F) {
    whole = first;
  } else {
    port::set_map_mask(m, left_planes);
    m.write8(segment, at(first), colour);
  }
  const int whole_bytes = last - whole;
  if (whole_bytes > 0 || !copy.all_planes_only_for_whole_bytes) port::set_map_mask(m, 0x0F);
  if (copy.whole == UnchainedSpanCopy::Whole::dwords_then_bytes) {
    const int dwords = whole_bytes >> 2;
    if (dwords > 0) m.fill32(segment, at(whole), 0x01010101u * colour, static_cast<std::uint32_t>(dwords));
    for (int byte = whole + 4 * dwords; byte < last; ++byte) m.write8(segment, at(byte), colour);
  } else if (whole_bytes > 0) {
    m.fill8(segment, at(whole), colour, static_cast<std::uint32_t>(whole_bytes));
  }
  port::set_map_mask(m, right_planes);
  m.write8(segment, at(last), colour);
}

}  // namespace frame::vga
