/*
 * Plays a module on a fresh rig and samples one channel from the player's interrupt observer, one
 * interrupt at a time until enough ticks are stored.
 */
#include "tests/player/rig.h"

namespace player_test {

std::vector<TickState> trace_ticks(const ModuleSpec& desc, int channel, int ticks) {
  Rig rig;
  rig.load(desc);
  std::vector<TickState> states;
  rig.player.set_interrupt_observer([&](const player::Player& p, bool tick) {
    // While nothing is stored yet, only a row tick counts; after that each tick does.
    if (!tick || (states.empty() && !p.song().on_row_tick)) return;
    const player::ChannelState& c = p.channel(channel);
    states.push_back(TickState{p.song().on_row_tick != 0, c.period, c.frequency_control, c.volume, c.trigger,
                               c.ticks_since_note, c.vibrato_position});
  });
  rig.start();
  while (static_cast<int>(states.size()) < ticks) rig.run_interrupts(1);
  states.resize(static_cast<std::size_t>(ticks));
  return states;
}

}  // namespace player_test
