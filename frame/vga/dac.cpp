/*
 * Steps palettes held in the caller's working tables and sends them to the DAC. The fade routines
 * change the working table in place and upload from it, so the caller must keep the same table
 * between calls; one call is one step of the fade. Ranges are checked before the first port write,
 * and a bad one throws.
 */
#include "frame/vga/dac.h"

#include <stdexcept>

#include "frame/vga/ports.h"

namespace frame::vga {

namespace {

// The sum is made in size_t, so 16-bit arguments cannot wrap; a range that ends exactly at the
// size passes.
void require_range(std::size_t first, std::size_t count, std::size_t size, const char* what) {
  if (first + count > size) throw std::out_of_range(what);
}

// The index is written once, as the DAC advances by itself; a count that is no multiple of three
// would leave a colour incomplete.
void upload(pc::Machine& m, std::uint8_t first_colour, std::span<const std::uint8_t> bytes) {
  m.out8(port::kDacWriteIndex, first_colour);
  for (std::uint8_t b : bytes) m.out8(port::kDacData, b);
}

}  // namespace

void set_dac_block(pc::Machine& m, const DacBlockCopy& copy, std::span<const std::uint8_t> source,
                   std::uint8_t first_colour, std::uint16_t bytes) {
  std::uint8_t first = copy.fixed_first_colour.value_or(first_colour);
  std::uint16_t count = copy.fixed_bytes.value_or(bytes);
  require_range(0, count, source.size(), "set_dac_block: source shorter than the byte count");
  upload(m, first, source.first(count));
}

void fade_in_step(pc::Machine& m, const FadeInCopy& copy, std::span<std::uint8_t> working,
                  std::span<const std::uint8_t> target, FadeInArgs args) {
  require_range(copy.first_byte, copy.bytes, working.size(), "fade_in_step: range beyond the working table");
  require_range(copy.first_byte, copy.bytes, target.size(), "fade_in_step: range beyond the target table");
  require_range(copy.upload.source_byte, copy.upload.bytes, working.size(), "fade_in_step: upload beyond the table");
  // Counts calls, not changes: it drops even when every component has already arrived.
  if (copy.lowers_fade_counter && args.fade_counter) --*args.fade_counter;
  for (std::size_t i = copy.first_byte; i < std::size_t{copy.first_byte} + copy.bytes; ++i) {
    std::uint8_t& w = working[i];
    const std::uint8_t t = target[i];
    // Equality is the only stop. Under raise_only a 40 with target 30 moves on to 41, away from
    // it, so the caller's starting table must lie on the right side.
    if (w == t) continue;
    switch (copy.direction) {
      case FadeDirection::raise_only: ++w; break;
      case FadeDirection::lower_only: --w; break;
      case FadeDirection::both_ways: w = w < t ? w + 1 : w - 1; break;
    }
  }
  std::uint8_t first = copy.upload.first_colour;
  // The sum is kept to eight bits, so 200 + 60 becomes colour 4.
  if (copy.adds_colour_base) first = static_cast<std::uint8_t>(first + args.colour_base);
  upload(m, first, working.subspan(copy.upload.source_byte, copy.upload.bytes));
}

void fade_out_step(pc::Machine& m, const FadeOutCopy& copy, std::span<std::uint8_t> working) {
  require_range(copy.first_byte, copy.bytes, working.size(), "fade_out_step: range beyond the working table");
  require_range(copy.upload.source_byte, copy.upload.bytes, working.size(), "fade_out_step: upload beyond the table");
  // Colour 0 has its own upload because the copy's main upload may start after it.
  if (copy.white_background) {
    require_range(0, 3, working.size(), "fade_out_step: no colour 0");
    for (std::size_t i = 0; i < 3; ++i)
      if (working[i] != 63) ++working[i];
    upload(m, 0, working.first(3));
  }
  for (std::size_t i = copy.first_byte; i < std::size_t{copy.first_byte} + copy.bytes; ++i)
    if (working[i] != 0) --working[i];
  upload(m, copy.upload.first_colour, working.subspan(copy.upload.source_byte, copy.upload.bytes));
}

void brighten_step(pc::Machine& m, std::span<std::uint8_t, 768> working) {
  // The sum is an int and cannot wrap before the test: 50 becomes 58, 60 gives 68 and is held at
  // 63.
  for (std::uint8_t& w : working) w = w + 8 > 63 ? 63 : static_cast<std::uint8_t>(w + 8);
  upload(m, 0, working);
}

}  // namespace frame::vga
