#pragma once
#include <array>
#include <cstdint>

#include "frame/vga/palette.h"
#include "parts/showtwo/texture_distortion/ripple_renderer.h"
#include "platform/pc/pc.h"

// The third part of showtwo: the 256 x 256 picture from "texmap.bin" rippling
// in a 256 x 200 window of mode_13h between two purple frame lines, with a
// dark-blue caption at the left, dissolved block by block into black at the
// end. 1570 frames, drawn straight into the visible page. When the picture
// cannot be loaded it prints its message and returns.
namespace texture_distortion {

inline constexpr int kLineFrames = 200;
inline constexpr int kFadeFrames = 64;
inline constexpr int kCaptionFrames = 1050;
inline constexpr int kDissolveFrames = 256;
inline constexpr int kFrames = kLineFrames + kFadeFrames + kCaptionFrames + kDissolveFrames;  // 1570
inline constexpr std::uint16_t kTextureParagraphs = 0x1000;
inline constexpr std::int16_t kCaptionHidden = -12;
inline constexpr std::int16_t kCaptionStand = 19;
inline constexpr int kCaptionTop = 33;
inline constexpr const char* kTextureFile = "texmap.bin";
inline constexpr const char* kFailureMessage = "Fuck the system..$";

// The order in which the dissolve clears the 64 blocks of 32 x 32 texels.
extern const std::array<std::uint8_t, 64> block_order;

// The part's variables at their start values.
struct TextureDistortionState {
  std::uint16_t texture_segment = 0;  // 0 until the allocation succeeds
  frame::vga::DacPalette working_palette{};
  std::int16_t caption_x = kCaptionHidden;
  std::uint16_t line_offset = 0;
  std::uint8_t line_colour = 255;
  std::uint16_t block_counter = 0;   // integer part
  std::uint16_t block_fraction = 0;  // units of 1/65536
  RippleState ripple;
};

class TextureDistortion {
 public:
  explicit TextureDistortion(pc::Pc& pc) : pc_(pc), m_(pc.machine) {}

  // The whole script; returns at once (after the message) when the texture
  // cannot be loaded.
  void run();

  // The steps of the script, for tests.
  bool load_texture();
  void prepare_screen();                  // clear, black palette, colours 254 and 255
  void run_line_frame();                  // one of the 200 frames of the lines phase
  void run_fade_frame();                  // one of the 64 fade-in frames
  void run_caption_frame();               // one of the 1050 caption frames
  void start_dissolve();                  // once, before the first dissolve frame
  void run_dissolve_frame(int n);         // n = 256 down to 1
  void free_texture();

  void draw_frame_lines();
  void draw_caption();
  void clear_texture_block(std::uint8_t block);

  const TextureDistortionState& state() const { return s_; }

 private:
  void print_failure();

  pc::Pc& pc_;
  pc::Machine& m_;
  TextureDistortionState s_;
  std::uint16_t data_ = 0;  // the part's strings in the program image
};

}  // namespace texture_distortion

// The part's entry as the demo frame calls it.
void run_texture_distortion(pc::Pc& pc);
