/*
 * Registers each song under its file name, with a function that composes the module and packs it
 * into bytes when called.
 */
#include "music/songs.h"

#include "gen/registry.h"
#include "s3m/writer.h"

namespace music {

void add_outputs(assets::Registry& registry) {
  registry.add("jx_torvi.s3m", [] { return s3m::write_module(jx_torvi()); });
  registry.add("vek2.s3m", [] { return s3m::write_module(vek2()); });
  registry.add("kumbro.s3m", [] { return s3m::write_module(kumbro()); });
}

}  // namespace music
