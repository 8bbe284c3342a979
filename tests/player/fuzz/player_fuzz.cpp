// libFuzzer target: any byte string as a module file, loaded and played for
// a bounded stretch on a bare machine; a broken rule (see hostile_play.h), a
// sanitizer report or a hang is a finding.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "tests/player/fuzz/sample_memory_watch.h"
#include "tests/player/hostile_play.h"

namespace {

// One second of playing (the timer runs at 100 Hz): 50 ticks at the default
// tempo, some 8 rows at the default speed; the fuzzer reaches later rows by
// mutating speed, tempo and jumps. Longer stretches spend their time in the
// same voice updates.
constexpr int kInterrupts = 100;

using FuzzRig = player_test::BasicRig<player_test::SampleMemoryWatch>;

// Every input gets a freshly built rig, always in this one place, on the one
// machine reset to its new state: no input maps (and faults in) a fresh
// megabyte or fills a fresh port table, and none sees what another left.
pc::Machine machine;
std::optional<FuzzRig> rig;

// Where an input can have written RAM: the interrupt vectors, the BIOS data
// and the stack (SS = 0) in the first 64 KB, the file's name, and the blocks
// DOS handed out (a read into anything else is a broken rule, which ends the
// run). The reset looks at these pages alone instead of the whole megabyte.
std::vector<pc::Memory::Stretch> ram_written;
// Every so many inputs the whole megabyte is looked at as well, so that a
// write anywhere else, which a later input would see, is found.
constexpr int kWholeRamCheckEvery = 64;
int inputs_run = 0;

void note_ram_written(const FuzzRig& r) {
  ram_written.assign(1, pc::Memory::Stretch{0, 0x10000});
  ram_written.push_back(pc::Memory::Stretch{pc::linear(player_test::kNameAt.segment, player_test::kNameAt.offset), 16});
  for (const player_test::FakeDos::Block& b : r.dos.blocks)
    ram_written.push_back(pc::Memory::Stretch{b.segment * 16u, b.paragraphs * 16u});
}

}  // namespace

// The address sanitizer's options for this target; ASAN_OPTIONS adds to them
// and overrides them. A block used after it was freed is found while it is in
// quarantine. Every input frees libFuzzer's copy of itself (up to the largest
// module, half a megabyte): the default quarantine of 256 MB keeps hundreds
// of those, and while it fills, the allocator takes fresh pages, which the
// kernel must fault in and clear, where it could reuse freed ones (a quarter
// of a worker's page faults). 32 MB still hold what the 60 inputs before
// freed (far more with smaller inputs), so a use after free in the same input
// or a later one is still reported.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=32"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  machine.reset(ram_written);
  rig.emplace(machine);
  // The module file is libFuzzer's own copy of the input, served in place.
  std::vector<std::string> faults = player_test::play_hostile(*rig, std::span(data, size), kInterrupts);
  note_ram_written(*rig);
  rig.reset();
  if (!faults.empty()) {
    std::fprintf(stderr, "player fault: %s\n", faults[0].c_str());
    std::abort();
  }
  if (++inputs_run % kWholeRamCheckEvery == 0) {
    machine.memory().reset(ram_written);
    if (!machine.memory().ram_is_zero()) {
      std::fprintf(stderr, "fuzz target: RAM written outside the vectors, the stack, the name and the DOS blocks\n");
      std::abort();
    }
  }
  return 0;
}
