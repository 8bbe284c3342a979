#pragma once
#include <array>
#include <cstdint>

#include "platform/core/machine.h"
#include "platform/x87/fpu.h"

// The pillar row: sixty pillars on a flat grid, projected in perspective and
// drawn as shaded spans on screen row 0 of mode 13h, which the display repeats
// on every scan line so that each span shows as a full-height bar.
namespace pillar_field {

inline constexpr int kPillars = 60;
inline constexpr std::int16_t kNearClip = -400;
inline constexpr std::uint16_t kSwayFrom = 2100;   // counters at or below it sway
inline constexpr std::uint16_t kSwingFrom = 1400;  // counters at or below it swing the centre too

struct PillarPoint {
  std::int16_t x;
  std::int16_t z;
  friend bool operator==(const PillarPoint&, const PillarPoint&) = default;
};

struct ProjectedPillar {
  std::int16_t screen_x;
  std::int16_t z;
};

// Ten rows of six, far to near (z 300 down to -330, 70 apart), x from 150 to
// -150 within each row.
constexpr std::array<PillarPoint, kPillars> stored_pillar_points() {
  std::array<PillarPoint, kPillars> p{};
  for (int row = 0; row < 10; ++row)
    for (int i = 0; i < 6; ++i)
      p[static_cast<std::size_t>(6 * row + i)] = {static_cast<std::int16_t>(150 - 60 * i),
                                                  static_cast<std::int16_t>(300 - 70 * row)};
  return p;
}

// Every value the pillar row keeps from frame to frame, at its start values.
struct PillarRow {
  std::array<PillarPoint, kPillars> points = stored_pillar_points();
  std::array<ProjectedPillar, kPillars> projected{};
  std::uint16_t sway_angle = 0;   // angle_1024
  std::int32_t sway_value = 0;    // 65535 sin(sway_angle)
  std::int16_t sway_offset = 0;   // added to every x before projection
  std::int16_t row_centre = 160;  // screen x of the projection centre
  std::uint8_t shade_group = 0;   // 0, 20h or 40h: ramp 128 + shade_group
  std::uint16_t pillar_cycle = 0; // 0 to 70 in steps of 2
  x87::Fpu fpu;                   // as the BIOS left it: initialised
};

// 65535 sin(2 pi a / 1024), nearest, from the floating-point unit; the upper
// word set from the angle's half turn.
std::int32_t fpu_sine_1024(x87::Fpu& fpu, std::uint16_t a);

// The sway for the caller's frame counter: nothing above 2100; the angle's
// step and the offset at or below it; the centre too at or below 1400.
void update_sway(PillarRow& row, std::uint16_t counter);
void step_sway_angle(PillarRow& row);

void project_pillar_points(PillarRow& row);
// Row 0 cleared to colour 0, then the sixty spans far to near.
void draw_pillar_row(pc::Machine& m, PillarRow& row);
// One pillar into row 0: half width 2400 / (z + 400) up to 100, shaded across
// ramp 128 + group, clipped at both screen edges.
void draw_pillar_span(pc::Machine& m, std::int16_t screen_x, std::int16_t z, std::uint8_t group);
// Two units nearer; every 35th call back by one row spacing.
void advance_pillars(PillarRow& row);

}  // namespace pillar_field
