/*
 * Switches the CRTC start address between pages of video memory and fills the page being drawn.
 * The flip state lives in the caller's PageWords, which flip_page both reads and advances, so the
 * same words must be handed in from one flip to the next. The clear and the box fill don't look at
 * those words; the caller passes the segment and offset to draw at.
 */
#include "frame/vga/pages.h"

#include "frame/vga/ports.h"

namespace frame::vga {

void write_display_start(pc::Machine& m, std::uint16_t start) {
  m.out16(port::kCrtc, port::pair(0x0C, static_cast<std::uint8_t>(start >> 8)));
  m.out16(port::kCrtc, port::pair(0x0D, static_cast<std::uint8_t>(start)));
}

void flip_page(pc::Machine& m, const FlipPageCopy& copy, PageWords& w) {
  switch (copy.kind) {
    case FlipKind::segment_pages: {
      const std::uint16_t paragraphs = copy.page_bytes >> 4;
      // Taken before the toggles below, so it names the page not being shown, provided display and
      // draw_paragraph start on opposite pages. With page_bytes 4000h, display 0 and
      // draw_paragraph 0400h, this flip shows 0 and draws at A400h; the next shows 4000h and draws
      // at A000h.
      w.draw_segment = static_cast<std::uint16_t>(port::kVideoSegment + w.draw_paragraph);
      w.draw_erase_selector = w.erase_selector;
      std::uint16_t start = w.display;
      if (copy.adds_scroll) start = static_cast<std::uint16_t>(start + w.scroll);
      write_display_start(m, start);
      w.display ^= copy.page_bytes;
      w.draw_paragraph ^= paragraphs;
      if (copy.toggles_erase_selector) w.erase_selector ^= paragraphs;
      break;
    }
    case FlipKind::page_word:
      write_display_start(m, w.display);
      w.display ^= copy.page_bytes;
      break;
    case FlipKind::page_ring: {
      const std::uint16_t paragraphs = copy.page_bytes >> 4;
      for (PageWords::RingPair& p : w.ring) {
        p.paragraph = static_cast<std::uint16_t>(p.paragraph + paragraphs);
        p.list = static_cast<std::uint16_t>(p.list + copy.page_bytes);
        // Resets the list offset along with the paragraph, which keeps the pair in step.
        if (p.paragraph >= copy.ring_paragraph_end) p = {};
      }
      w.display = static_cast<std::uint16_t>(w.display + copy.page_bytes);
      if (w.display >= copy.ring_display_end) w.display = 0;
      write_display_start(m, w.display);
      break;
    }
  }
}

void clear_draw_page(pc::Machine& m, const ClearPageCopy& copy, std::uint16_t segment, std::uint16_t page_offset) {
  port::set_map_mask(m, 0x0F);
  m.fill32(segment, page_offset, 0, copy.dwords);
}

void fill_draw_box(pc::Machine& m, const FillBoxCopy& copy, std::uint16_t segment, std::uint16_t page_offset) {
  port::set_map_mask(m, 0x0F);
  // Row offsets are kept to 16 bits and wrap within the segment.
  std::uint16_t row = static_cast<std::uint16_t>(page_offset + copy.first_byte);
  for (std::uint16_t r = 0; r < copy.rows; ++r) {
    m.fill32(segment, row, copy.pattern, copy.dwords_per_row);
    row = static_cast<std::uint16_t>(row + copy.row_stride);
  }
}

}  // namespace frame::vga
