#pragma once
#include "gen/registry.h"

namespace window_cube_art {

// Registers "fendo1.dat".
void add_outputs(assets::Registry& registry);

}  // namespace window_cube_art
