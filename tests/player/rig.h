// A bare machine with a card, the fake DOS and a player, and the steps the
// tests take with them.
#pragma once
#include <algorithm>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/machine.h"
#include "player/player.h"
#include "tests/player/fake_dos.h"
#include "tests/player/recording_card.h"
#include "tests/player/s3m_builder.h"

namespace player_test {

// Where the rig keeps the module's file name in emulated memory.
inline constexpr pc::FarPtr kNameAt{0x0000, 0x1000};

// A bare machine with a card of type Card (the recording card in the tests;
// the fuzz target's lighter one), the fake DOS and a player.
template <class Card>
struct BasicRig {
  BasicRig() = default;
  // A rig on a machine of the caller's, new or just reset (the fuzz target
  // resets one machine for each input instead of building one).
  explicit BasicRig(pc::Machine& new_machine) : own_machine(nullptr), machine(new_machine) {}

  std::unique_ptr<pc::Machine> own_machine = std::make_unique<pc::Machine>();
  pc::Machine& machine = *own_machine;
  Card card{machine};
  FakeDos dos{machine};
  player::Player player{machine};

  void put_name(const std::string& name) {
    for (std::size_t i = 0; i <= name.size(); ++i)
      machine.write8(kNameAt.segment, static_cast<std::uint16_t>(kNameAt.offset + i),
                     i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
  }
  // player_init(220h) and player_load of `bytes` under the name "song.s3m".
  void load(const std::vector<std::uint8_t>& bytes) {
    dos.add_file("song.s3m", bytes);
    load_song();
  }
  void load(const ModuleSpec& desc) { load(build(desc).bytes); }
  // As load, the file served from `bytes` in place (not copied): they must
  // outlive every open and read of the file.
  void load_in_place(std::span<const std::uint8_t> bytes) {
    dos.add_file_view("song.s3m", bytes);
    load_song();
  }
  // player_init(220h) and player_load of the file "song.s3m".
  void load_song() {
    put_name("song.s3m");
    player.player_init(0x220);
    player.player_load(kNameAt);
  }
  void start() { player.player_start(); }
  // Lets `n` timer interrupts happen (the player must own IRQ0).
  void run_interrupts(int n) {
    std::uint64_t target = player.interrupts() + static_cast<std::uint64_t>(n);
    for (int guard = 0; player.interrupts() < target; ++guard) {
      if (guard > 4 * n + 8) throw std::runtime_error("the player's timer interrupt does not run");
      machine.run_until(std::max(machine.now(), machine.pit().next_event()));
    }
  }
  // Runs until the player has had `n` more ticks; returns the interrupts taken.
  int run_ticks(int n) {
    std::uint64_t before = player.interrupts();
    std::uint64_t target = player.ticks() + static_cast<std::uint64_t>(n);
    while (player.ticks() < target) run_interrupts(1);
    return static_cast<int>(player.interrupts() - before);
  }
  const player::ChannelState& ch(int c) const { return player.channel(c); }
};

using Rig = BasicRig<RecordingCard>;

// One snapshot of a channel, taken after every tick (row tick or other).
struct TickState {
  bool row_tick;
  std::uint16_t period, frequency_control;
  std::uint8_t volume;
  std::uint8_t trigger;
  std::uint8_t ticks_since_note;
  std::uint8_t vibrato_position;
};

// Loads and starts `desc` and returns the state of `channel` after each of
// `ticks` ticks from the first row tick on (index 0: row 0's row tick).
std::vector<TickState> trace_ticks(const ModuleSpec& desc, int channel, int ticks);

}  // namespace player_test
