/*
 * Draws an object of four-cornered faces into a page of 64-byte rows. Its points are transformed
 * once into buffers in the scene, then each face in turn is culled, lit through its own palette
 * entry, walked down both sides into a span table and filled between them. The buffers and the
 * table are reused, so one object must be finished before the next is transformed, and one face
 * before the next is walked. Faces are painted in list order with no depth test, so a later one
 * covers an earlier one where they overlap.
 */
#include "parts/showone/three_lights/face_drawing.h"

#include <algorithm>

#include "frame/vga/copies.h"
#include "frame/vga/ports.h"
#include "parts/shared/polygon_edge/scan_edge.h"

namespace three_lights {

namespace {

namespace port = frame::vga::port;

constexpr std::int32_t kLightScale = 44800;  // 200 (a light vector) x about 224 (a normal)
constexpr std::int32_t kBrightest = 63;

std::int16_t diff16(std::int16_t a, std::int16_t b) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(a) - static_cast<std::uint16_t>(b));
}

// Walks corners from the top one around the outline, one way, until an edge
// reaches the clamped bottom row.
void walk_outline(const FaceEntry& face, std::span<const ScreenPoint> projected, std::size_t top_corner, int step,
                  std::int16_t bottom, polygon_edge::Column column, SpanTable& spans) {
  std::size_t j = top_corner;
  do {
    // Adding 4 before the modulus lets a step of -1 wrap round: from corner 0 it gives 3.
    const std::size_t next = (j + 4 + static_cast<std::size_t>(step)) % 4;
    const ScreenPoint a = projected[face.corners[j]];
    const ScreenPoint b = projected[face.corners[next]];
    polygon_edge::scan_edge(polygon_edge::three_lights_edges, spans, a.x, a.y, b.x, b.y, column);
    j = next;
  } while (projected[face.corners[j]].y < bottom);
}

}  // namespace

std::int32_t face_cross_product(const FaceEntry& face, std::span<const ScreenPoint> projected) {
  const ScreenPoint p0 = projected[face.corners[0]];
  const ScreenPoint p1 = projected[face.corners[1]];
  const ScreenPoint p2 = projected[face.corners[2]];
  const std::int32_t a = std::int32_t{diff16(p2.x, p0.x)} * diff16(p1.y, p0.y);
  const std::int32_t b = std::int32_t{diff16(p1.x, p0.x)} * diff16(p2.y, p0.y);
  // Corners (0,0), (10,0), (10,10) give 0 - 100 = -100, so a face running clockwise on the screen
  // is visible. The subtraction is unsigned so that it wraps instead of overflowing.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

std::int32_t light_term(const Scene& scene, const ObjectRecord& object, const FaceEntry& face, std::size_t light) {
  // The rotated normals follow the object's rotated vertices.
  const Point3 n = scene.rotated_points[object.vertex_count + face.normal];
  const Point3 l = scene.light_position[light];
  const std::uint32_t dot = static_cast<std::uint32_t>(std::int32_t{l.x} * n.x) +
                            static_cast<std::uint32_t>(std::int32_t{l.y} * n.y) +
                            static_cast<std::uint32_t>(std::int32_t{l.z} * n.z);
  // Unsigned arithmetic lets the sum and product wrap; the sign comes back before the division. A
  // dot of 44800 with intensity 40 gives 40.
  const std::uint32_t scaled = dot * static_cast<std::uint32_t>(scene.light_intensity[light]);
  return static_cast<std::int32_t>(scaled) / kLightScale;
}

bool cull_and_light_face(pc::Machine& m, const Scene& scene, const ObjectRecord& object, const FaceEntry& face) {
  if (face_cross_product(face, scene.projected_points) >= 0) return false;
  if (object.lit) {
    // Each light drives one channel, in the DAC's order of red, green, blue. A negative term
    // becomes 0 in the clamp.
    std::array<std::uint8_t, 3> rgb{};
    for (std::size_t i = 0; i < 3; ++i)
      rgb[i] = static_cast<std::uint8_t>(std::clamp(light_term(scene, object, face, i), 0, kBrightest));
    m.out8(port::kDacWriteIndex, face.colour);
    for (std::uint8_t c : rgb) m.out8(port::kDacData, c);
  }
  return true;
}

std::size_t face_y_range(FaceEntry& face, std::span<const ScreenPoint> projected) {
  std::size_t top_corner = 0;
  std::int16_t top = projected[face.corners[0]].y;
  std::int16_t bottom = top;
  for (std::size_t k = 1; k < 4; ++k) {
    const std::int16_t y = projected[face.corners[k]].y;
    // The strict comparison keeps the first corner on a tie, so a flat top starts from the lower
    // index.
    if (y < top) {
      top = y;
      top_corner = k;
    }
    bottom = std::max(bottom, y);
  }
  face.top = top;
  face.bottom = bottom;
  return top_corner;
}

void draw_face(pc::Machine& m, const DrawTarget& target, Scene& scene, const ObjectRecord& object, FaceEntry& face,
               SpanTable& spans) {
  if (!cull_and_light_face(m, scene, object, face)) return;
  face.state = face_filled;
  const std::size_t top_corner = face_y_range(face, scene.projected_points);
  std::int16_t top = face.top;
  std::int16_t bottom = face.bottom;
  if (top < 0) {
    top = 0;
  } else if (top > kScreenRows) {
    // A top of exactly 240 gets past this test, but the bottom is then clamped to 240 and the fill
    // has no row to run.
    face.state = face_below_screen;
    return;
  }
  if (bottom <= 0) {
    face.state = face_above_screen;
    return;
  }
  bottom = std::min(bottom, kScreenRows);
  // Visible faces run clockwise on the screen, so stepping up through the corners from the top
  // follows the right side and stepping down follows the left. Both walks end because the clamped
  // bottom never exceeds the lowest corner's row.
  walk_outline(face, scene.projected_points, top_corner, +1, bottom, polygon_edge::Column::right, spans);
  walk_outline(face, scene.projected_points, top_corner, -1, bottom, polygon_edge::Column::left, spans);
  fill_face_spans(m, target, spans, face.colour, top, bottom);
}

void draw_object(pc::Machine& m, const DrawTarget& target, Scene& scene, ObjectRecord& object, SpanTable& spans) {
  // The count is capped at kMaxPoints before the points are transformed into the scene's buffers.
  const std::size_t count = std::min(object.point_count(), kMaxPoints);
  transform_vertices(std::span(object.points).first(count), slots_from(scene.rotation_slots, 0), object.position,
                     scene.projection, scene.rotated_points, scene.projected_points);
  for (FaceEntry& face : object.faces) draw_face(m, target, scene, object, face, spans);
}

void fill_row_span(pc::Machine& m, const DrawTarget& target, std::int16_t row, std::int16_t left, std::int16_t right,
                   std::uint8_t colour) {
  frame::vga::fill_unchained_span(m, frame::vga::copies::three_lights_face, target.segment,
                                  static_cast<std::uint16_t>(target.page + kRowBytes * row), left, right, colour);
}

void fill_face_spans(pc::Machine& m, const DrawTarget& target, const SpanTable& spans, std::uint8_t colour,
                     std::int16_t top, std::int16_t bottom) {
  const std::int16_t first_row = std::max<std::int16_t>(top, 0);
  const std::int16_t end_row = std::min(bottom, kScreenRows);
  for (std::int16_t r = first_row; r < end_row; ++r) {
    std::int16_t left = spans[static_cast<std::size_t>(r)].left;
    std::int16_t right = spans[static_cast<std::size_t>(r)].right;
    if (right < left || right < 0 || left > kLastColumn) continue;
    // A span from -10 to 300 becomes 0 to 255. Rows wholly outside were dropped before, since
    // clamping would leave their ends in the wrong order.
    left = std::max<std::int16_t>(left, 0);
    right = std::min(right, kLastColumn);
    frame::vga::fill_unchained_span(m, frame::vga::copies::three_lights_face, target.segment,
                                    static_cast<std::uint16_t>(target.page + kRowBytes * r), left, right, colour);
  }
}

}  // namespace three_lights
