/*
 * Turns the star's stored vertices by the current angle, adds the sway, divides by depth and
 * returns drawing-space points, three to a spike. Sums and products wrap at fixed widths, so the
 * order of operations and the narrowing shape the result. Projection only reads the motion;
 * advancing it afterwards sets up the next frame.
 */
#include "parts/showone/star_twister/spike_star.h"

#include "parts/shared/angle_720/projection_720.h"
#include "parts/shared/angle_720/sine_cosine_720.h"
#include "parts/showone/star_twister/tables/fixed_tables.h"
#include "parts/showone/star_twister/tables/motion_tables.h"

namespace star_twister {

namespace {

constexpr std::int32_t kViewDistance = 4500;
constexpr std::int16_t kCentreX = 8320;  // (260 << 5): screen column 160
constexpr std::int16_t kCentreY = 8960;  // (280 << 5): page row 80

// Bits 16 to 31 of a signed 32-bit product (the floor of product / 65536).
std::int16_t high_word(std::int32_t product) {
  return static_cast<std::int16_t>(static_cast<std::uint32_t>(product) >> 16);
}

std::int32_t product32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(a) * b));
}

std::int16_t add16(int a, int b) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(a + b)); }

}  // namespace

StarPoints project_star(const StarMotion& motion) {
  const auto k = static_cast<std::size_t>(motion.angle);
  const std::int32_t sn = angle_720::sine_table_720[k];
  const std::int32_t cs = angle_720::cosine_table_720[k];
  StarPoints out{};
  for (std::size_t i = 0; i < star_vertices.size(); ++i) {
    const Vertex v = star_vertices[i];
    const std::int16_t xr = add16(high_word(product32(v.x, cs)), high_word(product32(v.y, sn)));
    // The product is negated before its high word is taken, which rounds differently from negating
    // afterwards: a product of 1 gives -1 here, not 0.
    const std::int16_t yr =
        add16(high_word(static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(product32(v.x, sn)))),
              high_word(product32(v.y, cs)));
    std::int16_t d = add16(add16(v.z, motion.depth), kViewDistance);
    if (d == 0) d = 1;  // never reached by the stored motion; keeps the division defined
    // At depth 2000 and z 0 the divisor is 6500, so a coordinate of 650 becomes 450. Sway goes in
    // before the division and so shrinks with distance too.
    const auto px = static_cast<std::int16_t>(product32(add16(xr, motion.sway), kViewDistance) / d);
    const auto py = static_cast<std::int16_t>(product32(yr, kViewDistance) / d);
    out[i] = {angle_720::to_drawing_space(px, kCentreX), angle_720::to_drawing_space(py, kCentreY)};
  }
  return out;
}

void advance_star_motion(StarMotion& m) {
  m.angle = static_cast<std::int16_t>(m.angle + 5);
  // One subtraction is enough: 715 + 5 gives 720 and then 0. The angle indexes the sine and cosine
  // tables, so it must stay below a full turn.
  if (m.angle >= angle_720::kStepsPerTurn) m.angle = static_cast<std::int16_t>(m.angle - angle_720::kStepsPerTurn);
  m.depth = star_depth_table[m.depth_position];
  if (++m.depth_position >= kStarDepthEntries) m.depth_position = 0;
  m.sway = star_sway_table[m.sway_position];
  if (++m.sway_position >= kStarSwayEntries) m.sway_position = 0;
}

}  // namespace star_twister
