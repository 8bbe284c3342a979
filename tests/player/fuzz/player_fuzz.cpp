// libFuzzer target: any byte string as a module file, loaded and played for
// three seconds on a bare machine; a broken rule (see hostile_play.h), a
// sanitizer report or a hang is a finding.
#include <cstdio>
#include <cstdlib>

#include "tests/player/hostile_play.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  player_test::Rig rig;
  rig.card.record = false;
  std::vector<std::string> faults = player_test::play_hostile(rig, std::vector<std::uint8_t>(data, data + size), 300);
  if (!faults.empty()) {
    std::fprintf(stderr, "player fault: %s\n", faults[0].c_str());
    std::abort();
  }
  return 0;
}
