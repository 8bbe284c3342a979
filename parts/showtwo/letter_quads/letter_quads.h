#pragma once
#include <cstdint>

#include "frame/vga/palette.h"
#include "parts/showtwo/letter_quads/quad_geometry.h"
#include "platform/pc/pc.h"

// The second part of showtwo: it sets mode 13h, reads the picture "GFX.DAT",
// fades it in, turns eight quads forming the letters F, L and Y across it for
// 450 frames (inside a quad each pixel shows the other half of the palette:
// colour and grey twin exchanged, overlaps cancelling), fades to black and
// leaves mode 13h with a black palette for the parts after it.
namespace letter_quads {

inline constexpr int kFadeFrames = 63;
inline constexpr int kLetterFrames = 450;
inline constexpr std::uint16_t kPictureParagraphs = 0x0FA0;  // 64,000 bytes
inline constexpr std::uint16_t kPictureBytes = 0xFA00;
inline constexpr const char* kPictureFile = "GFX.DAT";

struct LetterQuadsState {
  std::uint16_t picture_segment = 0;  // quads_picture, while allocated
  frame::vga::DacPalette working_palette{};
  frame::vga::DacPalette target_palette{};
  QuadScene scene;
};

class LetterQuads {
 public:
  explicit LetterQuads(pc::Pc& pc) : pc_(pc), m_(pc.machine) {}

  void run();

  // The script's steps (run calls them in order).
  bool load_picture();  // false when no memory could be had
  void set_up();        // mode 13h, grey twins, black palette, the picture on screen
  void fade_in();
  void run_letter_frame();  // one of the 450
  void fade_out();
  void release();

  // Copies quads_picture to the screen as 16,000 dword moves.
  void show_picture();

  const LetterQuadsState& state() const { return s_; }

 private:
  void leave_black_mode_13h();

  pc::Pc& pc_;
  pc::Machine& m_;
  LetterQuadsState s_;
};

}  // namespace letter_quads

// The part's entry as the demo frame calls it.
void run_letter_quads(pc::Pc& pc);
