/*
 * Runs the whole part: set_up loads the picture, sets the mode and builds the models, run_frame is
 * repeated up to the frame limit, and finish frees the picture and hands back the angles and page.
 * A frame's phase decides which extras are drawn around the textured cube. All drawing goes to the
 * page held in the shared state, so the flip has to come after the last draw.
 */
#include "parts/showone/window_cube/window_cube.h"

#include <algorithm>

#include "assets/pictures/window_cube/scroll_font.h"
#include "assets/pictures/window_cube/scroll_text.h"
#include "assets/pictures/window_cube/sheet_palette.h"
#include "assets/pictures/window_cube/texture_sheet.h"
#include "frame/vga/copies.h"
#include "frame/vga/dac.h"
#include "frame/vga/modes.h"
#include "frame/vga/ports.h"
#include "frame/vga/retrace.h"
#include "parts/showone/window_cube/face_filler.h"

namespace window_cube {

namespace {

namespace port = frame::vga::port;
const frame::vga::PartCopies& kVga = frame::vga::copies::window_cube;

constexpr std::uint8_t kOffsetRegister = 0x13;
constexpr std::uint8_t kUnfoldedOffset = 0x20;  // 64 bytes a row
constexpr std::uint16_t kUnfoldFractionStep = 0x7FFF;

}  // namespace

// Frames count from 1 within each phase: if the first phase had 10 frames, frame 10 would give {0,
// 10} and frame 11 {1, 1}. Past the last phase the index equals kPhases.size(), which must not be
// used to index the table.
PhaseFrame phase_of_frame(int f) {
  for (int p = 0; p < static_cast<int>(kPhases.size()); ++p) {
    if (f <= kPhases[static_cast<std::size_t>(p)].frames) return {p, f};
    f -= kPhases[static_cast<std::size_t>(p)].frames;
  }
  return {static_cast<int>(kPhases.size()), f};
}

WindowCube::WindowCube(pc::Pc& pc) : pc_(pc), m_(pc.machine), s_(std::make_unique<WindowCubeState>()) {}

void WindowCube::set_up() {
  WindowCubeState& s = *s_;
  const auto& palette = window_cube_art::sheet_palette();
  // 1-2. The picture's block and the file; its name lies in the part's data.
  const std::uint16_t data = pc_.dos.reserve_image(1);
  // std::end takes in the terminating zero, which DOS needs to find the end of the file name.
  std::copy(std::begin(kFilePictureName), std::end(kFilePictureName), m_.ram(data, 0));
  s.file_picture = load_file_picture(m_, data);
  // 3. The working copy of the palette, for the final fade.
  std::copy(palette.begin(), palette.end(), s.working_palette.begin());
  // 4-5. The mode, then an Offset of 0: every scan line shows the page's first row.
  frame::vga::set_tweaked_mode(m_, *kVga.set_tweaked_mode);
  m_.out16(port::kCrtc, port::pair(kOffsetRegister, 0));
  // 6. The whole palette at once: there is no fade-in.
  frame::vga::set_dac_block(m_, *kVga.set_dac_block, palette, 0, 768);
  // 7. init_window_cube: the vertex lists and the face records over the sheet.
  const auto& sheet = window_cube_art::texture_sheet();
  // A private copy is needed because the lens and the scroller write into the sheet. The face
  // records point into this copy, so it must stay in place while they are used.
  std::copy(sheet.begin(), sheet.end(), s.sheet.begin());
  s.cube = cube_corners(kCubeHalfSide);
  s.wire = cube_corners(kWireHalfSide);
  s.dot_grid = make_dot_grid();
  init_face_records(s.faces, s.sheet.data());
}

void WindowCube::fill_face(std::size_t face) {
  const WindowCubeState& s = *s_;
  // A block may exist while bytes_read is 0, after a failed open, so the filler needs the byte
  // count as well as the pointer.
  const std::uint8_t* picture = s.file_picture.allocated ? m_.ram(s.file_picture.segment, 0) : nullptr;
  const FillTarget target{s.pages.display, &s.windows, picture, s.file_picture.bytes_read};
  fill_textured_face(m_, s.faces[face], target);
}

// Angles, projection and corner assignment come first, since face_visible judges the new corners.
// Each animation steps only while its face is visible, and before the fill, which samples the
// sheet and texture corners just changed. Faces need no depth sorting, because the visible sides
// of a convex body do not overlap on screen.
void WindowCube::draw_textured_cube() {
  WindowCubeState& s = *s_;
  update_cube_angles(s.angles, s.terms);
  transform_points(s.terms, s.cube.data(), s.cube_screen.data(), s.cube.size());
  assign_face_corners(s.faces, s.cube_screen);
  if (face_visible(s.faces[0])) {
    step_lens(s.sheet, s.lens);
    ++s.steps.lens;
    fill_face(0);
  }
  if (face_visible(s.faces[1])) {
    // Face 1 turns its window over the same star picture as face 0, so it moves the lens too;
    // otherwise the lens would stand still while face 0 is turned away.
    step_lens(s.sheet, s.lens);
    ++s.steps.lens;
    step_rotating_window(s.rotating_window, s.faces[1]);
    ++s.steps.rotating_window;
    fill_face(1);
  }
  if (face_visible(s.faces[2])) {
    step_zoom_window(s.zoom, s.faces[2]);
    ++s.steps.zoom;
    fill_face(2);
  }
  if (face_visible(s.faces[3])) {
    const ScrollSource source{window_cube_art::scroll_font(), window_cube_art::scroll_text()};
    step_scroller(s.sheet, s.scroller, source);
    ++s.steps.scroller;
    fill_face(3);
  }
  // Turned away, these two draw nothing by themselves.
  fill_face(4);
  fill_face(5);
}

void WindowCube::unfold_step() {
  WindowCubeState& s = *s_;
  if (s.unfold_offset >= kUnfoldedOffset) return;
  // A 16-bit fraction slows the growth to about one unit every two frames: from 0 the sums are
  // 7FFFh, FFFEh, 17FFDh, so the offset first rises on the third step. Each unit adds 2 bytes
  // between rows, until 20h gives the full 64.
  const std::uint32_t sum = std::uint32_t{s.unfold_fraction} + kUnfoldFractionStep;
  s.unfold_fraction = static_cast<std::uint16_t>(sum);
  s.unfold_offset = static_cast<std::uint8_t>(s.unfold_offset + (sum >> 16));
  m_.out16(port::kCrtc, port::pair(kOffsetRegister, s.unfold_offset));
}

void WindowCube::run_frame() {
  WindowCubeState& s = *s_;
  const PhaseFrame at = phase_of_frame(++s.frame);
  const Phase& phase = kPhases[static_cast<std::size_t>(at.phase)];
  // Other phases carry on with the bounds the previous one left.
  if (at.frame == 1 && phase.sets_bounds) s.windows = phase.bounds;

  frame::vga::wait_retrace_start(m_);
  const std::uint16_t page = s.pages.display;
  frame::vga::fill_draw_box(m_, *kVga.fill_draw_box, port::kVideoSegment, page);
  if (phase.window_lines) erase_window_lines(m_, page, s.windows);
  // Drawn before the textured cube, which then covers it except in the columns of windows A and C
  // that the filler skips. The terms are still those of the previous frame, as draw_textured_cube
  // updates them.
  if (phase.wire_cube) draw_wire_cube(m_, page, s.windows, s.terms, s.wire);
  draw_textured_cube();
  if (phase.unfolds) unfold_step();
  if (phase.window_lines) draw_window_lines(m_, page, s.windows);
  if (phase.dot_grid) draw_dot_grid(m_, page, s.windows, s.terms, s.dot_grid);
  // Advancing comes last so that the erase, the cube, the lines and the dots of one frame all use
  // the same bounds.
  if (phase.window_lines) advance_column_windows(s.windows);
  frame::vga::flip_page(m_, *kVga.flip_page, s.pages);
  // Picks the last kFadeFrames frames of the final phase, one fade step each: with 100 frames and
  // 64 to fade, frames 37 to 100. The steps work on the palette copy made in set_up.
  if (at.phase == static_cast<int>(kPhases.size()) - 1 && at.frame > phase.frames - kFadeFrames)
    frame::vga::fade_out_step(m_, *kVga.fade_out, s.working_palette);
}

demo_frame::WindowCubeResult WindowCube::finish() {
  WindowCubeState& s = *s_;
  free_file_picture(m_, s.file_picture);
  return {{s.angles.a, s.angles.b, s.angles.c}, s.pages.display};
}

demo_frame::WindowCubeResult WindowCube::run() {
  set_up();
  while (s_->frame < kFrames) run_frame();
  return finish();
}

}  // namespace window_cube

demo_frame::WindowCubeResult run_window_cube(pc::Pc& pc) { return window_cube::WindowCube(pc).run(); }
