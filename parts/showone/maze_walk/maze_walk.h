#pragma once
#include <cstdint>

#include "frame/vga/pages.h"
#include "frame/vga/palette.h"
#include "parts/showone/maze_walk/ray_caster.h"
#include "platform/pc/pc.h"
#include "player/player.h"

// The last part of showone: a walk through the textured maze in mode_256x240,
// one frame per camera record. The view widens from the left edge one column
// a frame; over the last 64 frames picture and music fade out.
namespace maze_walk {

inline constexpr int kFrames = 1304;
inline constexpr int kFadeFrom = 1241;              // frames 1241..1304 fade and lower the volume
inline constexpr std::uint16_t kTextureParagraphs = 0x0501;
inline constexpr std::uint16_t kTextureFileBytes = 0x5000;  // five 64 x 64 textures
inline constexpr std::uint16_t kFirstDrawPage = 0x3C00;
inline constexpr std::uint32_t kStartClearBytes = 0x7000;   // page 0 and rows 0-207 of page 3C00h
inline constexpr const char* kTextureFile = "3DENG.DAT";

// The part's variables.
struct MazeWalkState {
  frame::vga::PageWords pages{.display = kFirstDrawPage};  // the page word: the page drawn next
  frame::vga::DacPalette working_palette{};
  Camera camera;
  int column_limit = 0;       // columns drawn this frame, from the left edge
  int path_position = 0;      // the record the next frame shows
  std::uint16_t texture_segment = 0;
  bool has_textures = false;  // the block holds what "3DENG.DAT" gave
};

class MazeWalk {
 public:
  MazeWalk(pc::Pc& pc, player::Player& music) : pc_(pc), m_(pc.machine), music_(music) {}

  // Start, the 1304 frames, and the block freed. Without memory for the
  // textures the part draws nothing and returns at once.
  void run();
  // The start: texture block and file, palette, border, cleared pages.
  // False when DOS has no block for the textures (nothing else is done then).
  bool set_up();
  // Frame n (1..1304) of the loop.
  void run_frame(int n);
  // Frees the texture block.
  void finish();

  const MazeWalkState& state() const { return s_; }

 private:
  void load_textures();
  void fill_plain_walls();

  pc::Pc& pc_;
  pc::Machine& m_;
  player::Player& music_;
  MazeWalkState s_;
};

}  // namespace maze_walk

// The part's entry as the demo frame calls it.
void run_maze_walk(pc::Pc& pc, player::Player& music);
