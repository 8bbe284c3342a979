#pragma once
#include <array>
#include <cstdint>

#include "platform/core/machine.h"

namespace frame::vga {

enum class FlipKind : std::uint8_t {
  // Two pages: sets the drawing segment from the draw paragraph word, shows
  // the display word (plus the scroll word where the copy has one), then
  // toggles the words (star twister, wobble cube).
  segment_pages,
  // Two pages: shows the page word, then toggles it; afterwards the word names
  // the draw page (window cube, three lights, maze walk).
  page_word,
  // A ring of pages: advances the page pairs and the display start first, then
  // shows the display start (spiral typewriter).
  page_ring,
};

struct FlipPageCopy {
  FlipKind kind = FlipKind::segment_pages;
  std::uint16_t page_bytes = 0;          // size of one page (its paragraphs: page_bytes / 16)
  bool adds_scroll = false;              // display start := display word + scroll word
  bool toggles_erase_selector = false;   // each page keeps its own erase list
  std::uint16_t ring_paragraph_end = 0;  // ring: a pair's paragraph offset wraps to 0 here
  std::uint16_t ring_display_end = 0;    // ring: the display start wraps to 0 here
};

// A part's page words; each flip kind uses its own fields.
struct PageWords {
  std::uint16_t draw_segment = 0xA000;  // segment_pages: the page to draw into after the flip
  std::uint16_t draw_paragraph = 0;     // segment_pages: 0 or page paragraphs
  std::uint16_t display = 0;            // segment_pages: display word; page_word: the page word;
                                        // page_ring: the display start
  std::uint16_t scroll = 0;             // bytes added to the display start
  std::uint16_t erase_selector = 0;     // toggles with the draw page
  std::uint16_t draw_erase_selector = 0;  // the selector of the page drawn after the flip
  struct RingPair {
    std::uint16_t paragraph = 0;
    std::uint16_t list = 0;
  };
  std::array<RingPair, 2> ring{};  // page_ring: (page paragraph offset, erase-list offset) pairs
};

// Writes a CRTC start address: 0Ch (high byte), then 0Dh (low byte), each as
// one index/value word.
void write_display_start(pc::Machine& m, std::uint16_t start);

// Makes the copy's display page visible and swaps the page roles. No wait.
void flip_page(pc::Machine& m, const FlipPageCopy& copy, PageWords& words);

struct ClearPageCopy {
  std::uint32_t dwords = 0;
};

// Map mask := 0Fh, then zero dwords over the draw page from its offset.
void clear_draw_page(pc::Machine& m, const ClearPageCopy& copy, std::uint16_t segment, std::uint16_t page_offset);

struct FillBoxCopy {
  std::uint32_t pattern = 0;
  std::uint16_t dwords_per_row = 0;
  std::uint16_t rows = 0;
  std::uint16_t first_byte = 0;  // within the page
  std::uint16_t row_stride = 0;
};

// Map mask := 0Fh, then each row of the copy's box gets its dwords of the pattern.
void fill_draw_box(pc::Machine& m, const FillBoxCopy& copy, std::uint16_t segment, std::uint16_t page_offset);

}  // namespace frame::vga
