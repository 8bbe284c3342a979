/*
 * Animates, projects and draws the row of pillars, with all lasting values kept in PillarRow. The
 * sway sets an x offset and a projection centre, projection turns the points into screen columns
 * using both, and drawing reads only the projected copies. A change to the points or the sway
 * therefore shows only after the next projection. Advancing moves the grid nearer in a seamless
 * loop.
 */
#include "parts/showtwo/pillar_field/pillar_row.h"

#include <algorithm>

#include "frame/vga/ports.h"
#include "platform/core/errors.h"

namespace pillar_field {

namespace {

constexpr std::uint16_t kVideo = frame::vga::port::kVideoSegment;
constexpr std::int32_t kEyeDistance = 406;  // 256.0 + 150.0 in front of z 0
constexpr std::int16_t kRowDwords = 80;     // 320 bytes
constexpr std::uint8_t kGroupStep = 0x20;
constexpr std::uint8_t kGroupEnd = 0x60;
constexpr std::uint16_t kCycleEnd = 70;

}  // namespace

// The angle in radians is pi x 2a / 1024, built up on the unit's stack; fistp then takes the
// scaled sine off again.
std::int32_t fpu_sine_1024(x87::Fpu& fpu, std::uint16_t a) {
  const std::int32_t twice = 2 * std::int32_t{a};
  fpu.fldpi();
  fpu.fimul(twice);
  fpu.fidiv(1024);
  fpu.fsin();
  fpu.fimul(65535);
  const std::int32_t stored = fpu.fistp();
  const std::uint32_t low = static_cast<std::uint32_t>(stored) & 0xFFFF;
  // The low word alone cannot tell 1 from -65535, so the sign comes from the angle. For a = 768
  // the stored value is FFFF0001h, the low word 0001h, and twice = 1536 puts FFFFh back on top:
  // -65535.
  return static_cast<std::int32_t>(twice > 1024 ? 0xFFFF0000u | low : low);
}

void step_sway_angle(PillarRow& row) {
  row.sway_value = fpu_sine_1024(row.fpu, row.sway_angle);
  // The value above belongs to the angle before this step. The mask wraps 1024 to 0, so a full
  // turn takes 256 calls.
  row.sway_angle = static_cast<std::uint16_t>((row.sway_angle + 4) & 0x3FF);
}

void update_sway(PillarRow& row, std::uint16_t counter) {
  if (counter > kSwayFrom) return;
  step_sway_angle(row);
  // At the sine's peaks the offset is 127 and -128, while the centre below moves the opposite way,
  // to -95 and 416.
  row.sway_offset = static_cast<std::int16_t>(row.sway_value >> 9);
  if (counter <= kSwingFrom) row.row_centre = static_cast<std::int16_t>(160 - (row.sway_value >> 8));
}

void project_pillar_points(PillarRow& row) {
  for (int i = 0; i < kPillars; ++i) {
    const PillarPoint& p = row.points[static_cast<std::size_t>(i)];
    ProjectedPillar& out = row.projected[static_cast<std::size_t>(i)];
    const auto x = static_cast<std::int16_t>(p.x + row.sway_offset);
    out.z = p.z;
    const auto d = static_cast<std::int32_t>(static_cast<std::uint32_t>(p.z + kEyeDistance) << 16);
    // At z = -406 there is nothing to divide by. The old screen_x stays, and the span drawing
    // skips that z anyway.
    if (d == 0) continue;
    // x in 16.16 shifted up by 24 more bits, over d: 256 x / (z + 406) in 16.16.
    const std::int64_t q = (std::int64_t{x} << 40) / d;
    if (q > INT32_MAX || q < INT32_MIN) throw pc::MachineFault("pillar projection: divide overflow");
    // Adding 8000h, half a pixel in 16.16, rounds to nearest. x = 150 at z = 300 gives 38400 / 706
    // = 54.39, so 54, and column 214 with the centre at 160.
    const auto rounded = static_cast<std::int32_t>(q + 0x8000) >> 16;
    out.screen_x = static_cast<std::int16_t>(rounded + row.row_centre);
  }
}

void draw_pillar_span(pc::Machine& m, std::int16_t screen_x, std::int16_t z, std::uint8_t group) {
  // This also keeps the divisor below from being zero.
  if (z <= kNearClip) return;
  const auto depth = static_cast<std::int16_t>(z + 400);
  auto s = static_cast<std::int16_t>(2400 / depth);
  if (static_cast<std::uint16_t>(s) > 100) s = 100;
  const auto left = static_cast<std::int16_t>(screen_x - s);
  if (left >= 320) return;
  auto width = static_cast<std::int16_t>(2 * s);
  if (width == 0) return;  // a pillar farther than z 2000 has no width to shade across
  // 8192 is 32 colours in 8.8 fixed point, so one pillar spans its whole ramp. z = 300 gives s =
  // 3, width 6 and step 1365: colours 128, 133, 138, 143, 149, 154. It is taken before the right
  // edge cuts the width, so a clipped pillar keeps its shading.
  const auto step = static_cast<std::uint16_t>(8192 / width);
  if (left + width >= 320) width = static_cast<std::int16_t>(320 - left);
  // Columns left of the screen are not stored; the shade still steps across
  // them.
  const int first = std::max(0, -int{left});
  if (first >= width) return;
  // With left = -50 and width 200 the step is 40, so the first visible column starts 2000 / 256 =
  // 7.8 colours into the ramp.
  auto shade = static_cast<std::uint16_t>(((128 + group) << 8) + first * step);
  std::array<std::uint8_t, 200> shades;  // a width is at most 2 x 100
  const int count = width - first;
  for (int n = 0; n < count; ++n) {
    shades[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(shade >> 8);
    shade = static_cast<std::uint16_t>(shade + step);
  }
  m.write8_run(kVideo, static_cast<std::uint16_t>(left + first), shades.data(), static_cast<std::uint32_t>(count));
}

void draw_pillar_row(pc::Machine& m, PillarRow& row) {
  m.fill32(kVideo, 0, 0, kRowDwords);
  // Restarting here ties a pillar's ramp to its index. Six pillars a row are two rounds of three
  // ramps, so each grid column has one ramp at every depth.
  row.shade_group = 0;
  for (const ProjectedPillar& p : row.projected) {
    draw_pillar_span(m, p.screen_x, p.z, row.shade_group);
    row.shade_group = static_cast<std::uint8_t>(row.shade_group + kGroupStep);
    if (row.shade_group == kGroupEnd) row.shade_group = 0;
  }
}

void advance_pillars(PillarRow& row) {
  row.pillar_cycle = static_cast<std::uint16_t>(row.pillar_cycle + 2);
  for (PillarPoint& p : row.points) p.z = static_cast<std::int16_t>(p.z - 2);
  // After 35 calls the nearest row would be at -400, where it is not drawn, and the others stand
  // where their neighbours began. Moving all back by 70 thus only adds a new row at z 300. The
  // equality test relies on the cycle being even.
  if (row.pillar_cycle == kCycleEnd) {
    for (PillarPoint& p : row.points) p.z = static_cast<std::int16_t>(p.z + kCycleEnd);
    row.pillar_cycle = 0;
  }
}

}  // namespace pillar_field
