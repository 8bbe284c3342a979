// A bare machine with the recording card, the fake DOS and a player, and the
// steps the tests take with them.
#pragma once
#include <string>
#include <vector>

#include "platform/core/machine.h"
#include "player/player.h"
#include "tests/player/fake_dos.h"
#include "tests/player/recording_card.h"
#include "tests/player/s3m_builder.h"

namespace player_test {

// Where the rig keeps the module's file name in emulated memory.
inline constexpr pc::FarPtr kNameAt{0x0000, 0x1000};

struct Rig {
  pc::Machine machine;
  RecordingCard card{machine};
  FakeDos dos{machine};
  player::Player player{machine};

  void put_name(const std::string& name);
  // player_init(220h) and player_load of `bytes` under the name "song.s3m".
  void load(const std::vector<std::uint8_t>& bytes);
  void load(const ModuleSpec& desc) { load(build(desc).bytes); }
  void start() { player.player_start(); }
  // Lets `n` timer interrupts happen (the player must own IRQ0).
  void run_interrupts(int n);
  // Runs until the player has had `n` more ticks; returns the interrupts taken.
  int run_ticks(int n);
  const player::ChannelState& ch(int c) const { return player.channel(c); }
};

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
