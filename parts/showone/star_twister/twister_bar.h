#pragma once
#include <array>
#include <cstdint>

#include "platform/core/machine.h"

// The twisted bar: 160 rows, each a cross-section record shifted sideways,
// in 20-row colour stripes that move up one row a frame.
namespace star_twister {

inline constexpr int kTwisterRows = 160;
inline constexpr int kStripeRows = 20;

struct TwisterState {
  std::uint16_t record = 2;
  std::uint16_t twist = 0;
  std::uint16_t sway = 0;
  std::uint8_t stripe_phase = 20;
  std::uint8_t colour_offset = 0;
};

// What one bar row draws.
struct TwisterRow {
  std::int16_t shift;         // sideways shift in pixels
  std::uint16_t record;       // cross-section record
  std::uint8_t colour_offset; // 0 or 32
};
using TwisterFrame = std::array<TwisterRow, kTwisterRows>;

// The rows of the next frame, rows 1 to 160 in order; advances the state to
// the following frame exactly as drawing it does.
TwisterFrame plan_twister_frame(TwisterState& state);

// Draws the bar into rows 1 to 160 of the page at `segment`, clearing four
// bytes beside each end of every row; leaves the map mask at 0Fh.
void draw_twister(pc::Machine& m, std::uint16_t segment, TwisterState& state);

// Draws one row of a record shifted by `shift` at byte `row_offset`.
void draw_twister_row(pc::Machine& m, std::uint16_t segment, std::uint16_t row_offset, std::uint16_t record,
                      std::int16_t shift, std::uint8_t colour_offset);

}  // namespace star_twister
