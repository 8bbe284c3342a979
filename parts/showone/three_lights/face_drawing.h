#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "parts/shared/polygon_edge/span_table.h"
#include "parts/showone/three_lights/scene.h"
#include "parts/showone/three_lights/vertex_transform.h"
#include "platform/core/machine.h"

// Drawing the three lights' objects into a page of mode_256x240: back faces
// culled, lit faces given their colour straight in the DAC, each face walked
// into a span table and filled row by row with 32-bit stores.
namespace three_lights {

inline constexpr std::int16_t kScreenRows = 240;
inline constexpr std::int16_t kLastColumn = 255;
inline constexpr std::uint16_t kRowBytes = 64;

// Rows 0 to 240, {left, right}; one table serves every face in turn.
using SpanTable = std::array<polygon_edge::Span, kScreenRows + 1>;

// Where a frame draws.
struct DrawTarget {
  std::uint16_t segment = 0xA000;
  std::uint16_t page = 0;  // byte offset of the draw page
};

// Transforms the object's points (vertices and, when lit, normals) with
// slots 0 to 2 and its position, then draws its faces in list order.
void draw_object(pc::Machine& m, const DrawTarget& target, Scene& scene, ObjectRecord& object, SpanTable& spans);

// Cull, light, walk and fill one face of an object whose points are in the
// scene's rotated and projected buffers.
void draw_face(pc::Machine& m, const DrawTarget& target, Scene& scene, const ObjectRecord& object, FaceEntry& face,
               SpanTable& spans);

// (x2 - x0)(y1 - y0) - (x1 - x0)(y2 - y0) of corners p0, p1, p2; negative
// when the face's outer side looks at the viewer.
std::int32_t face_cross_product(const FaceEntry& face, std::span<const ScreenPoint> projected);

// Visible when the cross product is below zero. A visible face of a lit
// object gets its DAC colour from the three light terms at once.
bool cull_and_light_face(pc::Machine& m, const Scene& scene, const ObjectRecord& object, const FaceEntry& face);

// The rotated normal against light i, times its intensity, over 44800
// (truncated toward zero); not clamped.
std::int32_t light_term(const Scene& scene, const ObjectRecord& object, const FaceEntry& face, std::size_t light);

// Stores the face's unclamped top and bottom rows; returns the top corner
// (the first of p0..p3 on the top row).
std::size_t face_y_range(FaceEntry& face, std::span<const ScreenPoint> projected);

// Fills rows top to bottom - 1 of the page from the span table in the colour.
void fill_face_spans(pc::Machine& m, const DrawTarget& target, const SpanTable& spans, std::uint8_t colour,
                     std::int16_t top, std::int16_t bottom);

// Fills columns left to right (both inclusive, already clipped to 0..255) of
// one row: end bytes through their plane masks, the bytes between with all
// planes, four at a time where they can.
void fill_row_span(pc::Machine& m, const DrawTarget& target, std::int16_t row, std::int16_t left, std::int16_t right,
                   std::uint8_t colour);

}  // namespace three_lights
