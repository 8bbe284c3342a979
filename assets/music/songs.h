// The three music modules of the production.
#pragma once

#include "s3m/module.h"

namespace assets {
class Registry;
}

namespace music {

// "jx_torvi.s3m": driving electro in A minor for the first demo program.
s3m::Module jx_torvi();
// "vek2.s3m": swung, jazzy funk in E dorian for the second demo program.
s3m::Module vek2();
// "kumbro.s3m": an unhurried groove in F for the launcher.
s3m::Module kumbro();

// Registers the three module files.
void add_outputs(assets::Registry& registry);

}  // namespace music
