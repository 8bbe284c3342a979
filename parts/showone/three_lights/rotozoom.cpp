#include "parts/showone/three_lights/rotozoom.h"

#include "frame/vga/ports.h"
#include "parts/shared/angle_256/circle_256.h"
#include "parts/shared/texel_walk/texel_walk.h"

namespace three_lights {

namespace {

namespace port = frame::vga::port;

constexpr std::uint16_t kRounding = 0x80;

struct Walk {
  std::uint32_t step;  // t' in the high half, s' in the low half
  std::uint16_t u_row;
  std::uint16_t v_row;
  std::uint16_t s;
  std::uint16_t t;
};

Walk start_walk(RotozoomSteps steps) {
  const auto s = static_cast<std::uint16_t>(static_cast<std::uint16_t>(steps.s) + kRounding);
  const auto t = static_cast<std::uint16_t>(static_cast<std::uint16_t>(steps.t) + kRounding);
  return {static_cast<std::uint32_t>(t) << 16 | s, s, t, s, t};
}

// The picture byte a packed (v high, u low, 8.8 each) position shows: the
// integer parts as row and column.
constexpr auto texel_offset = [](auto p) { return (((p >> 16) & 0xFF00) + ((p >> 8) & 0xFF) + kSampleOrigin) & 0xFFFF; };

void next_row_pair(Walk& w) {
  w.v_row = static_cast<std::uint16_t>(w.v_row - w.s);
  w.u_row = static_cast<std::uint16_t>(w.u_row + w.t);
}

}  // namespace

RotozoomSteps rotozoom_steps(std::uint16_t angle) {
  const std::size_t cos_a = (angle & 0xFF) + angle_256::kCosineOffset;
  return {static_cast<std::int16_t>(256 + 4 * angle_256::circle_256[cos_a]),
          static_cast<std::int16_t>(256 + 2 * angle_256::circle_256[cos_a + 32])};
}

std::uint16_t rotozoom_sample_offset(RotozoomSteps steps, int row_pair, int column) {
  Walk w = start_walk(steps);
  for (int r = 0; r < row_pair; ++r) next_row_pair(w);
  std::uint32_t p = static_cast<std::uint32_t>(w.v_row) << 16 | w.u_row;
  for (int c = 0; c <= column; ++c) p -= w.step;
  return static_cast<std::uint16_t>(texel_offset(p));
}

void draw_rotozoom(pc::Machine& m, const DrawTarget& target, Picture picture, RotozoomSteps steps) {
  Walk w = start_walk(steps);
  port::set_map_mask(m, 0x0F);
  // Each block of a row pair is a picture byte stored at its place and the
  // place a row below.
  std::uint8_t texels[kBlockColumns];
  for (int r = 0; r < kRowPairs; ++r) {
    const std::uint32_t row_start = static_cast<std::uint32_t>(w.v_row) << 16 | w.u_row;
    texel_walk::read_texels(texels, kBlockColumns, texel_offset, [picture](std::uint32_t o) { return picture[o]; },
                            texel_walk::Walk(row_start - w.step, 0u - w.step));
    const auto row = static_cast<std::uint16_t>(target.page + 2 * kRowBytes * r);
    m.write8_run_twice(target.segment, row, texels, kBlockColumns, kRowBytes);
    next_row_pair(w);
  }
}

void rotozoom_frame(pc::Machine& m, const DrawTarget& target, Picture picture, std::uint16_t& angle) {
  draw_rotozoom(m, target, picture, rotozoom_steps(angle));
  angle = static_cast<std::uint16_t>((angle + 1) & 0xFF);
}

}  // namespace three_lights
