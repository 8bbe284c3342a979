// Loads a module that may be broken in any way and plays it for a while,
// collecting every rule the player broke on the way. Shared by the hostile
// corpus and the fuzz target.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "player/data_layout.h"
#include "tests/player/rig.h"

namespace player_test {

// Loads `bytes` on `rig` (player_init, player_load), starts, lets `interrupts`
// timer interrupts happen and stops. Returns the rules broken: a DOS read
// outside the blocks DOS handed out, a sample-memory write past the card's
// 1 MB or past the end the loader reports, the file left open, the sample
// buffer kept, a row reader outside its pattern or the pattern block.
// The card keeps `dram_writes_outside` and `highest_dram_address`. The file
// is served from `bytes` in place: the rig must not open it after the call.
template <class Card>
std::vector<std::string> play_hostile(BasicRig<Card>& rig, std::span<const std::uint8_t> bytes, int interrupts) {
  std::vector<std::string> faults;
  auto check_song = [&](const player::Player& p) {
    const player::SongState& s = p.song();
    if (s.row_read_offset > s.row_read_end || s.row_read_end > player::layout::kPatternBytes)
      faults.push_back("row reader outside its pattern");
  };
  rig.load_in_place(bytes);
  rig.player.set_interrupt_observer([&](const player::Player& p, bool) {
    if (faults.size() < 8) check_song(p);
  });
  rig.start();
  rig.run_interrupts(interrupts);
  rig.player.player_stop();

  for (const std::string& v : rig.dos.violations) faults.push_back(v);
  if (rig.card.dram_writes_outside) faults.push_back("sample memory written past 1 MB");
  if (rig.card.highest_dram_address >= static_cast<std::int64_t>(rig.player.dram_next_address()))
    faults.push_back("sample memory written past the loader's end");
  if (rig.dos.open_handles()) faults.push_back("module file left open");
  for (const FakeDos::Block& b : rig.dos.blocks)
    if (b.paragraphs == player::layout::kSampleBufferParagraphs && !b.freed) faults.push_back("sample buffer kept");
  return faults;
}

}  // namespace player_test
