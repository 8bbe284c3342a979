// libFuzzer target: any byte string as a module file, loaded and played for
// a bounded stretch (300 timer interrupts) on a bare machine; a broken rule
// (see hostile_play.h), a sanitizer report or a hang is a finding.
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "tests/player/fuzz/sample_memory_watch.h"
#include "tests/player/hostile_play.h"

namespace {

constexpr int kInterrupts = 300;

using FuzzRig = player_test::BasicRig<player_test::SampleMemoryWatch>;

// Every input gets a freshly built rig, always in this one place: the
// machine's port table (half a megabyte) is not mapped anew for each input.
std::optional<FuzzRig> rig;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rig.emplace();
  std::vector<std::string> faults = player_test::play_hostile(*rig, std::vector<std::uint8_t>(data, data + size),
                                                              kInterrupts);
  rig.reset();
  if (!faults.empty()) {
    std::fprintf(stderr, "player fault: %s\n", faults[0].c_str());
    std::abort();
  }
  return 0;
}
