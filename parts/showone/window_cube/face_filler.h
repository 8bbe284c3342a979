#pragma once
#include <cstdint>

#include "parts/showone/window_cube/column_windows.h"
#include "parts/showone/window_cube/face_records.h"
#include "platform/core/machine.h"

// The textured face filler: maps a face's texture affinely onto its projected
// quadrilateral, one screen column at a time, between a forward edge (corners
// in rising order from the leftmost) and a backward edge (falling order).
namespace window_cube {

using rotation_1024::Fixed;

struct FaceEdge {
  std::uint16_t from = 0, to = 0;  // corner indices
  std::int16_t count = 0;          // columns left on the edge
  Fixed y = 0, u = 0, v = 0;
  Fixed dy = 0, du = 0, dv = 0;    // per column
};

struct FaceFill {
  std::int16_t x = 0;           // current column
  std::int16_t columns_left = 0;
  FaceEdge forward, backward;
};

// The leftmost corner (the first in index order of those with the smallest
// column); the current column and the count up to max(0, largest column).
std::uint16_t find_leftmost_corner(const FaceRecord& face, FaceFill& fill);

// Starts an edge's next stretch from its previous to-corner: forward edges
// step to the next corner index, backward edges to the one before.
void start_edge(const FaceRecord& face, FaceEdge& edge, bool forward);

// find_leftmost_corner, then both edges from that corner.
FaceFill setup_face_edges(const FaceRecord& face);

// What the filler reads besides the face: the windows, the draw page and the
// file picture. Where the picture holds no byte for a texel (no picture, or a
// short file), window B shows the face's own texture.
struct FillTarget {
  std::uint16_t draw_page = 0;
  const ColumnWindows* windows = nullptr;
  const std::uint8_t* file_picture = nullptr;
  std::size_t file_bytes = 0;  // how much of the picture was read
};

// Draws the face into the draw page: the columns strictly between its leftmost
// and rightmost corners, each from the forward edge's row down to the row
// before the backward edge's, skipped where the height is not positive, off
// screen, or inside window A or C; window B samples the file picture.
// Interrupts are off while a column's pixels are written.
void fill_textured_face(pc::Machine& m, const FaceRecord& face, const FillTarget& target);

}  // namespace window_cube
