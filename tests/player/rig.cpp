#include "tests/player/rig.h"

#include <stdexcept>

namespace player_test {

void Rig::put_name(const std::string& name) {
  for (std::size_t i = 0; i <= name.size(); ++i)
    machine.write8(kNameAt.segment, static_cast<std::uint16_t>(kNameAt.offset + i),
                   i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
}

void Rig::load(const std::vector<std::uint8_t>& bytes) {
  dos.add_file("song.s3m", bytes);
  put_name("song.s3m");
  player.player_init(0x220);
  player.player_load(kNameAt);
}

void Rig::run_interrupts(int n) {
  std::uint64_t target = player.interrupts() + static_cast<std::uint64_t>(n);
  for (int guard = 0; player.interrupts() < target; ++guard) {
    if (guard > 4 * n + 8) throw std::runtime_error("the player's timer interrupt does not run");
    machine.run_until(std::max(machine.now(), machine.pit().next_event()));
  }
}

int Rig::run_ticks(int n) {
  std::uint64_t before = player.interrupts();
  std::uint64_t target = player.ticks() + static_cast<std::uint64_t>(n);
  while (player.ticks() < target) run_interrupts(1);
  return static_cast<int>(player.interrupts() - before);
}

std::vector<TickState> trace_ticks(const ModuleSpec& desc, int channel, int ticks) {
  Rig rig;
  rig.load(desc);
  std::vector<TickState> states;
  rig.player.set_interrupt_observer([&](const player::Player& p, bool tick) {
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
