#include "parts/showone/window_cube/face_filler.h"

#include <algorithm>

#include "frame/vga/ports.h"
#include "parts/shared/texel_walk/texel_walk.h"

namespace window_cube {

namespace {

namespace port = frame::vga::port;

Fixed whole(int v) { return rotation_1024::to_fixed(v); }
int integer_part(Fixed v) { return v >> 16; }

// (to - from) * 65536 / dx, truncated toward zero, kept to 32 bits.
Fixed edge_step(int from, int to, int dx) {
  if (dx == 0) return 0;
  const std::int64_t q = (std::int64_t{to - from} * 65536) / dx;
  return static_cast<Fixed>(static_cast<std::uint32_t>(q));
}

// The byte of texel (u, v) (16.16 positions) in a 256-wide image, as a
// 16-bit address: the integer parts as row and column.
constexpr auto texel_address = [](auto u, auto v) { return (((v >> 8) & 0xFF00) + (u >> 16)) & 0xFFFF; };

// Where a column's texels come from: the face's texture, or the file picture
// as far as it was read, the face's texture beyond that. An address past the
// 256 x 192 image reads colour 0.
struct TexelSource {
  const std::uint8_t* texture;
  const std::uint8_t* picture;
  std::size_t picture_bytes;
  std::uint8_t at(std::uint32_t a) const {
    if (a < picture_bytes) return picture[a];
    return a < kSheetBytes ? texture[a] : 0;
  }
  // The one array that holds every address from low to high, or null when
  // they do not all come from the same one.
  const std::uint8_t* whole(std::int64_t low, std::int64_t high) const {
    if (high < static_cast<std::int64_t>(picture_bytes)) return picture;
    if (low >= static_cast<std::int64_t>(picture_bytes) && high < static_cast<std::int64_t>(kSheetBytes)) return texture;
    return nullptr;
  }
};

// The lowest and highest address of texels 1 to h of a column that starts at
// (u, v) and steps by (du, dv), `low` from 0 to FFFFh and `high` counted on
// from it without wrapping round at 64 KB (so past FFFFh when the column's
// addresses wrap). The integer parts of u and v move one way down the column,
// so its ends bound them; wrapping at 32 bits changes neither the address
// nor its order, as an address keeps only 16 bits.
struct AddressSpan {
  std::int64_t low, high;
};

AddressSpan column_addresses(Fixed u, Fixed du, Fixed v, Fixed dv, int h) {
  const std::int64_t u_first = std::int64_t{u} + du, u_last = std::int64_t{u} + std::int64_t{h} * du;
  const std::int64_t v_first = std::int64_t{v} + dv, v_last = std::int64_t{v} + std::int64_t{h} * dv;
  // Integer parts rounded down (an arithmetic shift).
  const std::int64_t low = (std::min(v_first, v_last) >> 16) * 256 + (std::min(u_first, u_last) >> 16);
  const std::int64_t high = (std::max(v_first, v_last) >> 16) * 256 + (std::max(u_first, u_last) >> 16);
  const std::int64_t wraps = low >> 16;
  return {low - wraps * 65536, high - wraps * 65536};
}

// 32-bit additions that wrap as the machine's do.
Fixed plus(Fixed a, Fixed b) { return static_cast<Fixed>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b)); }

void advance(FaceEdge& e) {
  e.y = plus(e.y, e.dy);
  e.u = plus(e.u, e.du);
  e.v = plus(e.v, e.dv);
}

void step_edge(const FaceRecord& face, FaceEdge& e, bool forward) {
  e.count = static_cast<std::int16_t>(e.count - 1);
  if (e.count < 0) {
    start_edge(face, e, forward);
    e.count = static_cast<std::int16_t>(e.count - 1);
  }
}

void draw_column(pc::Machine& m, const FaceFill& f, int h, const TexelSource& image, std::uint16_t draw_page) {
  port::set_map_mask(m, static_cast<std::uint8_t>(1u << (f.x & 3)));
  const int row = integer_part(f.forward.y);
  auto offset = static_cast<std::uint16_t>(draw_page + 64 * row + (f.x >> 2));
  const Fixed du = static_cast<Fixed>((std::int64_t{f.backward.u} - f.forward.u) / h);
  const Fixed dv = static_cast<Fixed>((std::int64_t{f.backward.v} - f.forward.v) / h);
  Fixed u = f.forward.u, v = f.forward.v;
  const bool interrupts = m.interrupt_flag();
  m.cli();
  // Down the column 64 bytes a row, a stretch of texels at a time. Where all
  // its texels come from one array, none needs a look at the bounds.
  const AddressSpan span = column_addresses(u, du, v, dv, h);
  const std::uint8_t* const whole = image.whole(span.low, span.high);
  std::uint8_t texels[texel_walk::kMostTexels];
  for (int k = 0; k < h;) {
    const int n = std::min(h - k, texel_walk::kMostTexels);
    const texel_walk::Walk along_u(static_cast<std::uint32_t>(plus(u, du)), static_cast<std::uint32_t>(du));
    const texel_walk::Walk along_v(static_cast<std::uint32_t>(plus(v, dv)), static_cast<std::uint32_t>(dv));
    if (whole)
      texel_walk::read_texels(texels, n, texel_address, [whole](std::uint32_t a) { return whole[a]; }, along_u, along_v);
    else
      texel_walk::read_texels(texels, n, texel_address, [&image](std::uint32_t a) { return image.at(a); }, along_u, along_v);
    u = plus(u, static_cast<Fixed>(static_cast<std::uint32_t>(n) * static_cast<std::uint32_t>(du)));
    v = plus(v, static_cast<Fixed>(static_cast<std::uint32_t>(n) * static_cast<std::uint32_t>(dv)));
    m.write8_run(port::kVideoSegment, offset, texels, static_cast<std::uint32_t>(n), 64);
    offset = static_cast<std::uint16_t>(offset + 64 * n);
    k += n;
  }
  if (interrupts) m.sti();
}

}  // namespace

std::uint16_t find_leftmost_corner(const FaceRecord& face, FaceFill& fill) {
  std::uint16_t leftmost = 0;
  std::int16_t largest = 0;
  for (std::uint16_t k = 0; k < 4; ++k) {
    if (face.corners[k].column < face.corners[leftmost].column) leftmost = k;
    if (face.corners[k].column > largest) largest = face.corners[k].column;
  }
  const std::int16_t smallest = face.corners[leftmost].column;
  fill.x = smallest;
  fill.columns_left = static_cast<std::int16_t>(largest - smallest);
  return leftmost;
}

void start_edge(const FaceRecord& face, FaceEdge& e, bool forward) {
  e.from = e.to;
  e.to = static_cast<std::uint16_t>((forward ? e.from + 1 : e.from - 1) & face.corner_mask);
  const ScreenPoint a = face.corners[e.from], b = face.corners[e.to];
  const TexturePoint ta = face.texture_corners[e.from], tb = face.texture_corners[e.to];
  const int dx = b.column - a.column;
  e.count = static_cast<std::int16_t>(dx);
  e.y = whole(a.row);
  e.u = whole(ta.u);
  e.v = whole(ta.v);
  e.dy = edge_step(a.row, b.row, dx);
  e.du = edge_step(ta.u, tb.u, dx);
  e.dv = edge_step(ta.v, tb.v, dx);
}

FaceFill setup_face_edges(const FaceRecord& face) {
  FaceFill f;
  const std::uint16_t leftmost = find_leftmost_corner(face, f);
  f.forward.to = leftmost;
  f.backward.to = leftmost;
  start_edge(face, f.forward, true);
  start_edge(face, f.backward, false);
  return f;
}

void fill_textured_face(pc::Machine& m, const FaceRecord& face, const FillTarget& target) {
  FaceFill f = setup_face_edges(face);
  const ColumnWindows& w = *target.windows;
  do {
    const int h = integer_part(f.backward.y) - integer_part(f.forward.y);
    const bool skipped = h <= 0 || f.x < 0 || f.x > 255 || w.a.contains(f.x) || w.c.contains(f.x);
    if (!skipped) {
      TexelSource image{face.texture, nullptr, 0};
      if (w.b.contains(f.x) && target.file_picture) image = {face.texture, target.file_picture, target.file_bytes};
      draw_column(m, f, h, image, target.draw_page);
    }
    step_edge(face, f.forward, true);
    step_edge(face, f.backward, false);
    advance(f.forward);
    advance(f.backward);
    f.x = static_cast<std::int16_t>(f.x + 1);
    f.columns_left = static_cast<std::int16_t>(f.columns_left - 1);
  } while (f.columns_left > 0);
}

}  // namespace window_cube
