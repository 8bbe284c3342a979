// Runs the maze walk with our "3DENG.DAT" in
// mode_256x240 as the three lights leaves it, and writes PNG stills of the
// displayed frames asked for, counted from the part's start: stills 1 and 2
// are black, and still n shows camera record n - 3 (still 3 shows record 0,
// one column wide): look_at_maze_walk DIR FRAME...
#include "frame/vga/copies.h"
#include "frame/vga/modes.h"
#include "maze_textures/maze_textures.h"
#include "parts/showone/maze_walk/maze_walk.h"
#include "tests/parts/support/part_pc.h"
#include "tools/look_at/part_stills.h"

namespace {

player::Player* music = nullptr;

void run(pc::Pc& pc) { run_maze_walk(pc, *music); }

}  // namespace

int main(int argc, char** argv) {
  const auto wanted = part_test::StillsWanted::from_command_line(argc, argv);
  if (!wanted) return 2;
  part_test::PartPc p;
  p.put_file("3DENG.DAT", maze_textures::make_wall_textures());
  p.shrink_program_block(0x6400);
  frame::vga::set_tweaked_mode(p.pc->machine, *frame::vga::copies::window_cube.set_tweaked_mode);
  player::Player player(p.pc->machine);
  music = &player;
  part_test::run_with_stills(*p.pc, *wanted, "maze", run);
  return 0;
}
