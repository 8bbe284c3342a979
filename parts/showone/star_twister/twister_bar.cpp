/*
 * Draws the bar in two steps: a plan picks a cross-section record, a sideways shift and a stripe
 * colour for each of the 160 rows, then each row is drawn from its plan. The saved state holds the
 * top row's positions; local copies walk down the rows, so only the small per-frame advance
 * carries over. Every row expects the map mask at 0Fh for its first clear and leaves it so.
 */
#include "parts/showone/star_twister/twister_bar.h"

#include "frame/vga/ports.h"
#include "parts/showone/star_twister/tables/fixed_tables.h"
#include "parts/showone/star_twister/tables/motion_tables.h"

namespace star_twister {

namespace {

namespace port = frame::vga::port;

constexpr std::uint16_t kRowBytes = 80;

// A single subtraction, valid while the position is below twice the length; the steps used here
// are at most 4, so sway 431 + 4 becomes 3.
std::uint16_t wrapped(std::uint16_t position, std::size_t length) {
  return position >= length ? static_cast<std::uint16_t>(position - length) : position;
}

// planes_from(5) is 0Eh and planes_below(5) is 01h; at a multiple of 4 planes_below is 0, meaning
// no pixel in that byte.
std::uint8_t planes_from(int p) { return static_cast<std::uint8_t>((0x0F << (p & 3)) & 0x0F); }  // p AND 3 to 3
std::uint8_t planes_below(int p) { return static_cast<std::uint8_t>((1 << (p & 3)) - 1); }      // 0 to (p AND 3) - 1

}  // namespace

TwisterFrame plan_twister_frame(TwisterState& s) {
  // The phase is the number of rows left in the top stripe. Once it has run out, a full stripe in
  // the other colour begins at the top.
  if (s.stripe_phase == 0) {
    s.stripe_phase = kStripeRows;
    s.colour_offset ^= 32;
  }
  int row_counter = s.stripe_phase;
  --s.stripe_phase;
  s.record = wrapped(s.record, kTwisterRecords);
  s.twist = wrapped(s.twist, kTwistSteps);
  s.sway = wrapped(s.sway, kTwisterSwayEntries);
  std::uint16_t record = s.record;
  std::uint16_t twist = s.twist;
  std::uint16_t sway = s.sway;
  s.twist = static_cast<std::uint16_t>(s.twist + 1);
  s.sway = static_cast<std::uint16_t>(s.sway + 4);

  TwisterFrame rows{};
  for (TwisterRow& row : rows) {
    record = wrapped(record, kTwisterRecords);
    twist = wrapped(twist, kTwistSteps);
    sway = wrapped(sway, kTwisterSwayEntries);
    row = {twister_sway[sway], record, s.colour_offset};
    if (--row_counter == 0) {
      row_counter = kStripeRows;
      // Happens exactly 8 times in 160 rows for any starting phase from 20 down to 1, so the
      // offset ends the loop as it began.
      s.colour_offset ^= 32;
    }
    record = static_cast<std::uint16_t>(record + twist_steps[twist]);
    ++twist;
    ++sway;
  }
  s.record = static_cast<std::uint16_t>(s.record + 3);
  return rows;
}

void draw_twister_row(pc::Machine& m, std::uint16_t segment, std::uint16_t row_offset, std::uint16_t record,
                      std::int16_t shift, std::uint8_t colour_offset) {
  const TwisterRowRecord& rec = twister_row_records[record];
  const int p0 = rec.x0 + shift, p1 = rec.x1 + shift, p2 = rec.x2 + shift, p3 = rec.x3 + shift;
  const auto at = [&](int byte) { return static_cast<std::uint16_t>(row_offset + byte); };
  const auto c0 = static_cast<std::uint8_t>(rec.c0 + colour_offset);
  const auto c1 = static_cast<std::uint8_t>(rec.c1 + colour_offset);

  // Face 1: pixels p0 to p1 - 1, with the four bytes up to p0's cleared first.
  const int b0 = p0 >> 2, b1 = p1 >> 2;
  m.write32(segment, at(b0 - 3), 0);
  if (b0 == b1) {
    // Both ends in one byte: only the face's own pixels, none at width 0.
    if (p1 > p0) {
      port::set_map_mask(m, planes_from(p0) & planes_below(p1));
      m.write8(segment, at(b0), c0);
    }
  } else {
    port::set_map_mask(m, planes_from(p0));
    m.write8(segment, at(b0), c0);
    if (planes_below(p1)) {
      port::set_map_mask(m, planes_below(p1));
      m.write8(segment, at(b1), c0);
    }
    port::set_map_mask(m, 0x0F);
    if (b1 - b0 > 1) m.fill8(segment, at(b0 + 1), c0, static_cast<std::uint32_t>(b1 - b0 - 1));
  }

  // Face 2: pixels p2 to p3 + 11, with the four bytes from E cleared first.
  const int b2 = p2 >> 2, e = (p3 >> 2) + 3;
  port::set_map_mask(m, planes_from(p2));
  m.write8(segment, at(b2), c1);
  port::set_map_mask(m, 0x0F);
  m.write32(segment, at(e), 0);
  // Adding 12 pixels moves the end three whole bytes and keeps its plane: p3 = 201 ends in byte 53
  // with only pixel 212.
  if (planes_below(p3)) {
    port::set_map_mask(m, planes_below(p3));
    m.write8(segment, at(e), c1);
  }
  port::set_map_mask(m, 0x0F);
  if (e - b2 > 1) m.fill8(segment, at(b2 + 1), c1, static_cast<std::uint32_t>(e - b2 - 1));
}

void draw_twister(pc::Machine& m, std::uint16_t segment, TwisterState& state) {
  const TwisterFrame rows = plan_twister_frame(state);
  port::set_map_mask(m, 0x0F);
  for (int r = 1; r <= kTwisterRows; ++r) {
    const TwisterRow& row = rows[static_cast<std::size_t>(r - 1)];
    draw_twister_row(m, segment, static_cast<std::uint16_t>(kRowBytes * r), row.record, row.shift, row.colour_offset);
  }
}

}  // namespace star_twister
