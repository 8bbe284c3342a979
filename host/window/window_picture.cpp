/*
 * Paints frames straight into the caller's 32-bit pixels and reports which rectangles it touched.
 * A full draw takes the layout from the target size and blacks the surroundings; then come the
 * border if needed and the picture rows whose source line is new, each converted and scaled or
 * copied from the row above. Line names, source size and border colour are kept between calls, so
 * the target must keep its pixels too, or forget() must be called first.
 */
#include "host/window/window_picture.h"

#include <algorithm>
#include <cstring>

#include "host/window/rgba_pixels.h"

namespace host {
namespace {

// More separate rectangles than this are sent as the one around them all.
constexpr std::size_t kMostRects = 32;

// A pixel buffer too short for the stated size counts as no picture, which keeps draw_row from
// reading past its end.
bool frame_has_picture(const pc::FrameImage& frame) {
  return frame.width > 0 && frame.height > 0 &&
         frame.rgb.size() >= static_cast<std::size_t>(frame.width) * frame.height * 3;
}

}  // namespace

// An empty or negative width or height paints nothing, so callers pass band sizes unchecked.
// Nothing is recorded in changed_ here.
void WindowPicture::fill(int x, int y, int w, int h, std::uint32_t value) {
  for (int r = y; r < y + h; ++r) std::fill_n(row(r) + x, w, value);
}

// Joins a rectangle to the last one when it lies directly below with the same x and width: rows
// 10, 11 and 12 become one rectangle of height 3. This relies on rows arriving from top to bottom.
void WindowPicture::changed(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  if (!changed_.empty()) {
    Rect& last = changed_.back();
    if (last.x == x && last.w == w && last.y + last.h == y) {
      last.h += h;
      return;
    }
  }
  changed_.push_back(Rect{x, y, w, h});
}

// Makes the column and row maps for a new source size. The names are reset to 0, unknown, so that
// all lines count as new afterwards.
void WindowPicture::prepare_picture(const pc::FrameImage& frame) {
  const Rect& p = layout_.picture;
  source_width_ = frame.width;
  source_height_ = frame.height;
  columns_.prepare(frame.width, p.w);
  source_y_.resize(static_cast<std::size_t>(std::max(p.h, 0)));
  for (int y = 0; y < p.h; ++y) source_y_[static_cast<std::size_t>(y)] = canvas_source_index(y, frame.height, p.h);
  lines_.assign(static_cast<std::size_t>(frame.height), 0);
  line_.resize(static_cast<std::size_t>(frame.width) + RowScaler::kReadPast);
}

void WindowPicture::draw_row(const std::uint8_t* rgb, std::uint32_t* out) {
  const std::size_t count = static_cast<std::size_t>(source_width_);
  const PixelTarget& t = target_;
  // The direct conversions write 255 in the top byte and green at bit 8, so they fit only targets
  // laid out that way.
  const bool opaque = t.fill == 0xFF000000u && t.g_shift == 8;
  if (opaque && t.r_shift == 16 && t.b_shift == 0) {
    rgb_to_bgra(rgb, count, line_.data());  // the X server's usual order
  } else if (opaque && t.r_shift == 0 && t.b_shift == 16) {
    rgb_to_rgba(rgb, count, line_.data());
  } else {
    // Any other layout is repacked in place: each entry is read as r, g, b from the low byte up
    // before it is overwritten.
    rgb_to_rgba(rgb, count, line_.data());
    for (std::size_t x = 0; x < count; ++x) {
      const std::uint32_t v = line_[x];
      line_[x] = pixel(static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16));
    }
  }
  columns_.scale(line_.data(), out);
}

// The returned list is the member changed_, which the next call clears.
const std::vector<Rect>& WindowPicture::draw(const pc::FrameImage& frame, const PixelTarget& target, bool everything) {
  changed_.clear();
  if (!target.pixels || target.width <= 0 || target.height <= 0) {
    // The next usable target is then drawn in full.
    drawn_ = false;
    return changed_;
  }
  const bool all = everything || !drawn_ || !(target == target_);
  const bool picture = frame_has_picture(frame);
  if (all) {
    // Must be set before the fills, since pixel() and row() work from target_.
    target_ = target;
    layout_ = window_layout(target.width, target.height);
    source_width_ = source_height_ = 0;  // the maps are made again
    const Rect& c = layout_.canvas;
    const std::uint32_t black = pixel(0, 0, 0);
    fill(0, 0, target.width, c.y, black);
    fill(0, c.y + c.h, target.width, target.height - c.y - c.h, black);
    fill(0, c.y, c.x, c.h, black);
    fill(c.x + c.w, c.y, target.width - c.x - c.w, c.h, black);
  }
  const bool border = all || picture != has_picture_ || !std::equal(frame.border, frame.border + 3, border_);
  if (border) {
    const Rect& c = layout_.canvas;
    const Rect& p = layout_.picture;
    const std::uint32_t colour = pixel(frame.border[0], frame.border[1], frame.border[2]);
    // The picture area depends on the target alone, so its pixels stay valid when just the border
    // colour changes.
    if (!all && picture && has_picture_) {
      // Only the frame around the picture area, which keeps its pixels.
      fill(c.x, c.y, c.w, p.y - c.y, colour);
      fill(c.x, p.y + p.h, c.w, c.y + c.h - p.y - p.h, colour);
      fill(c.x, p.y, p.x - c.x, p.h, colour);
      fill(p.x + p.w, p.y, c.x + c.w - p.x - p.w, p.h, colour);
    } else {
      // The whole canvas rectangle; a picture is drawn over it again below.
      fill(c.x, c.y, c.w, c.h, colour);
      // The fill covered the picture; a zero size makes prepare_picture run again and forget the
      // names.
      source_width_ = source_height_ = 0;
    }
    std::copy(frame.border, frame.border + 3, border_);
  }
  has_picture_ = picture;
  drawn_ = true;
  if (picture) {
    if (frame.width != source_width_ || frame.height != source_height_) prepare_picture(frame);
    // The source lines whose names are not those drawn.
    const bool named = frame.line_ids.size() == static_cast<std::size_t>(frame.height);
    line_new_.assign(static_cast<std::size_t>(frame.height), 0);
    for (std::size_t y = 0; y < line_new_.size(); ++y) {
      const std::uint64_t id = named ? frame.line_ids[y] : 0;
      // A name of 0 never matches, so unnamed lines are drawn each frame.
      line_new_[y] = id == 0 || id != lines_[y];
      lines_[y] = id;
    }
    const Rect& p = layout_.picture;
    const std::size_t line_bytes = static_cast<std::size_t>(frame.width) * 3;
    for (int y = 0; y < p.h; ++y) {
      const int source = source_y_[static_cast<std::size_t>(y)];
      if (!line_new_[static_cast<std::size_t>(source)]) continue;
      std::uint32_t* out = row(p.y + y) + p.x;
      // The row above shows the same line, or a line of the same name (the
      // rows of a double scan): copied.
      const int above = y > 0 ? source_y_[static_cast<std::size_t>(y) - 1] : -1;
      // The row above is already right for this frame, either drawn in this pass or left because
      // its name is unchanged.
      if (above == source || (above >= 0 && lines_[static_cast<std::size_t>(source)] != 0 &&
                              lines_[static_cast<std::size_t>(source)] == lines_[static_cast<std::size_t>(above)])) {
        std::memcpy(out, row(p.y + y - 1) + p.x, static_cast<std::size_t>(p.w) * 4);
      } else {
        draw_row(frame.rgb.data() + static_cast<std::size_t>(source) * line_bytes, out);
      }
      changed(p.x, p.y + y, p.w, 1);
    }
  }
  if (all) {
    changed_.assign(1, Rect{0, 0, target.width, target.height});
  } else if (border) {
    changed_.assign(1, layout_.canvas);
  } else if (changed_.size() > kMostRects) {
    // Rows were added downwards, so the first and last rectangles bound them all: from row 10 to a
    // last row 299 gives height 290.
    const int top = changed_.front().y, bottom = changed_.back().y + changed_.back().h;
    changed_.assign(1, Rect{layout_.picture.x, top, layout_.picture.w, bottom - top});
  }
  return changed_;
}

// Reads back from the target's own memory, which must therefore still exist. On false the outputs
// are untouched.
bool WindowPicture::read_canvas(std::vector<std::uint8_t>& rgb, int& width, int& height) const {
  if (!drawn_) return false;
  const Rect& c = layout_.canvas;
  width = c.w;
  height = c.h;
  rgb.resize(static_cast<std::size_t>(c.w) * c.h * 3);
  std::uint8_t* out = rgb.data();
  for (int y = c.y; y < c.y + c.h; ++y) {
    const std::uint32_t* in = row(y) + c.x;
    for (int x = 0; x < c.w; ++x) {
      *out++ = static_cast<std::uint8_t>(in[x] >> target_.r_shift);
      *out++ = static_cast<std::uint8_t>(in[x] >> target_.g_shift);
      *out++ = static_cast<std::uint8_t>(in[x] >> target_.b_shift);
    }
  }
  return true;
}

}  // namespace host
