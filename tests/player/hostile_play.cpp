/*
 * Plays a module of any content on a rig and returns the broken rules as text: the row reader is
 * checked from the interrupt observer while the song runs, the DOS calls and sample memory after
 * the stop.
 */
#include "tests/player/hostile_play.h"

#include "player/data_layout.h"

namespace player_test {

std::vector<std::string> play_hostile(Rig& rig, const std::vector<std::uint8_t>& bytes, int interrupts) {
  std::vector<std::string> faults;
  auto check_song = [&](const player::Player& p) {
    const player::SongState& s = p.song();
    if (s.row_read_offset > s.row_read_end || s.row_read_end > player::layout::kPatternBytes)
      faults.push_back("row reader outside its pattern");
  };
  rig.load(bytes);
  // The limit of 8 keeps a fault that recurs on each interrupt from flooding the list. The
  // observer refers to locals of this call, so no interrupt may reach it after the return.
  rig.player.set_interrupt_observer([&](const player::Player& p, bool) {
    if (faults.size() < 8) check_song(p);
  });
  rig.start();
  rig.run_interrupts(interrupts);
  rig.player.player_stop();

  for (const std::string& v : rig.dos.violations) faults.push_back(v);
  if (rig.card.dram_writes_outside) faults.push_back("sample memory written past 1 MB");
  // The loader's end is exclusive: with 101, the highest address written may be 100.
  if (rig.card.highest_dram_address >= static_cast<std::int64_t>(rig.player.dram_next_address()))
    faults.push_back("sample memory written past the loader's end");
  if (rig.dos.open_handles()) faults.push_back("module file left open");
  for (const FakeDos::Block& b : rig.dos.blocks)
    if (b.paragraphs == player::layout::kSampleBufferParagraphs && !b.freed) faults.push_back("sample buffer kept");
  return faults;
}

}  // namespace player_test
