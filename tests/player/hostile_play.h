// Loads a module that may be broken in any way and plays it for a while,
// collecting every rule the player broke on the way. Shared by the hostile
// corpus and the fuzz target.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/player/rig.h"

namespace player_test {

// Loads `bytes` on `rig` (player_init, player_load), starts, lets `interrupts`
// timer interrupts happen and stops. Returns the rules broken: a DOS read
// outside the blocks DOS handed out, a sample-memory write past the card's
// 1 MB or past the end the loader reports, the file left open, the sample
// buffer kept, a row reader outside its pattern or the pattern block.
std::vector<std::string> play_hostile(Rig& rig, const std::vector<std::uint8_t>& bytes, int interrupts);

}  // namespace player_test
