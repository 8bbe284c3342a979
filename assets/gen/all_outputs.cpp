/*
 * Gathers the outputs of five modules into one registry; call order becomes listing and writing
 * order, and a file name claimed twice throws.
 */
#include "gen/registry.h"
#include "maze_textures/maze_textures.h"
#include "music/songs.h"
#include "assets/quads_picture/quads_picture.h"
#include "texmap/texmap.h"
#include "assets/pictures/window_cube/outputs.h"

namespace assets {

Registry all_outputs() {
  Registry r;
  music::add_outputs(r);
  window_cube_art::add_outputs(r);
  maze_textures::add_outputs(r);
  texmap::add_outputs(r);
  quads_picture::add_outputs(r);
  // Further generator modules add their files here.
  return r;
}

}  // namespace assets
