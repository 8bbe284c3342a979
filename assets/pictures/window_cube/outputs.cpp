/*
 * Ties the name "fendo1.dat" to the function that draws it.
 */
#include "assets/pictures/window_cube/outputs.h"

#include "assets/pictures/window_cube/fendo1_picture.h"

namespace window_cube_art {

// Hands over a callable, not finished pixels.
void add_outputs(assets::Registry& registry) { registry.add("fendo1.dat", [] { return make_fendo1_picture(); }); }

}  // namespace window_cube_art
