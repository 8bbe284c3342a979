#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "platform/core/machine.h"

namespace frame::vga {

// A part's copy of set_dac_block: which of its arguments are fixed.
struct DacBlockCopy {
  std::optional<std::uint8_t> fixed_first_colour = std::nullopt;
  std::optional<std::uint16_t> fixed_bytes = std::nullopt;
  bool keeps_registers = false;  // the copy saves the caller's registers
};

// Writes the first colour to the DAC write index, then `bytes` bytes of
// `source` in order to the DAC data port (the DAC steps to the next colour
// after every third byte). A copy's fixed values replace the arguments.
void set_dac_block(pc::Machine& m, const DacBlockCopy& copy, std::span<const std::uint8_t> source,
                   std::uint8_t first_colour = 0, std::uint16_t bytes = 0);

// Where a fade step's upload goes: DAC colour `first_colour` onward, `bytes`
// bytes taken from byte `source_byte` of the working table.
struct DacUpload {
  std::uint8_t first_colour = 0;
  std::uint16_t source_byte = 0;
  std::uint16_t bytes = 768;
};

enum class FadeDirection : std::uint8_t {
  raise_only,  // a component that differs from its target is raised by 1
  lower_only,  // a component that differs from its target is lowered by 1
  both_ways,   // raised where below, lowered where above
};

// A part's copy of fade_in_step: the bytes it steps toward the target, its
// direction, and its upload.
struct FadeInCopy {
  std::uint16_t first_byte = 0;
  std::uint16_t bytes = 768;
  FadeDirection direction = FadeDirection::raise_only;
  DacUpload upload;
  bool adds_colour_base = false;     // upload colour = first_colour + the caller's colour base
  bool lowers_fade_counter = false;  // lowers the part's fade-in counter by one first
};

// What a call passes besides the tables (used by the copies that need it).
struct FadeInArgs {
  std::uint8_t colour_base = 0;
  std::int16_t* fade_counter = nullptr;
};

// Moves each component of the copy's range of `working` one unit toward the
// same byte of `target` (in place, colour order), then uploads the copy's
// upload range of `working`. Raise-only and lower-only copies test only
// whether a component differs from its target, not on which side it lies.
void fade_in_step(pc::Machine& m, const FadeInCopy& copy, std::span<std::uint8_t> working,
                  std::span<const std::uint8_t> target, FadeInArgs args = {});

// A part's copy of fade_out_step.
struct FadeOutCopy {
  std::uint16_t first_byte = 0;
  std::uint16_t bytes = 768;
  DacUpload upload;
  // Colour 0 is raised toward white (each component +1 unless 63) and written
  // to DAC colour 0 at once, before the rest is stepped.
  bool white_background = false;
};

// Lowers every non-zero component of the copy's range by 1, then uploads.
void fade_out_step(pc::Machine& m, const FadeOutCopy& copy, std::span<std::uint8_t> working);

// Adds 8 to every component of all 256 colours (a sum above 63 becomes 63),
// then uploads all 768 bytes from colour 0.
void brighten_step(pc::Machine& m, std::span<std::uint8_t, 768> working);

}  // namespace frame::vga
