// The S3M music player: loads a module into emulated memory and the GF1's
// sample memory and plays it from the timer interrupt. One object per program,
// bound to its machine.
//
// Registers. The entries work on the main flow's registers, machine.cpu():
// - player_init returns with DS holding the player's data segment (not the
//   caller's) and AX, CX and DX changed;
// - player_load keeps the eight 16-bit general registers but returns with DS
//   holding the player's data segment and ES changed;
// - player_start, player_stop and player_add_master_volume keep every register.
// A caller that needs its DS afterwards saves cpu().ds around init and load.
//
// Memory. The player's fixed tables that DOS reads the module into live in its
// own data segment in emulated memory (layout in data_layout.h). Without a
// segment given to the constructor, player_init (or player_load, if called
// first) takes it from DOS (function 48h); if DOS has none to give, the player
// loads nothing and plays silence.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "platform/core/machine.h"
#include "player/channel_state.h"
#include "player/data_layout.h"
#include "player/dos_calls.h"
#include "player/gus_driver.h"

namespace player {

class Player {
 public:
  static constexpr int kChannels = 16;       // records for channels 0-15
  static constexpr int kPlayedChannels = 8;  // channels 0-7 on GF1 voices 0-7

  // What the loader made of an instrument slot.
  enum class Instrument : std::uint8_t {
    kAbsent,  // header not read: events naming it are skipped
    kLoaded,  // header read; sample in card memory, or no sample data at all
    kSilent,  // sample data there but not loadable: its notes leave the voice stopped
  };

  explicit Player(pc::Machine& machine);
  Player(pc::Machine& machine, std::uint16_t data_segment);
  // If its handlers are still in the vector table (the program ended without
  // player_stop), the vectors it found go back, so that nothing points at a
  // player that no longer exists. The machine must outlive the player.
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // --- entries (player_interface.cpp) ---
  void player_init(std::uint16_t base_port);
  void player_load(pc::FarPtr module_name);
  void player_start();
  void player_stop();
  void player_add_master_volume(std::int16_t delta);

  std::int16_t master_volume() const { return master_volume_; }

  // --- state, for tests and tools ---
  const ChannelState& channel(int c) const { return channels_[static_cast<std::size_t>(c)]; }
  const SongState& song() const { return song_; }
  std::uint16_t data_segment() const { return data_segment_; }
  std::uint16_t pattern_segment() const { return pattern_segment_; }
  std::uint32_t pattern_offset(int k) const { return pattern_offsets_[static_cast<std::size_t>(k)]; }
  std::uint32_t dram_next_address() const { return dram_next_address_; }
  int order_count() const { return order_count_; }
  int instrument_count() const { return instrument_count_; }
  int pattern_count() const { return pattern_count_; }
  Instrument instrument(int i) const { return instruments_[static_cast<std::size_t>(i)]; }
  pc::FarPtr timer_handler() const { return timer_handler_; }
  pc::FarPtr volume_handler() const { return volume_handler_; }
  std::uint64_t interrupts() const { return interrupts_; }
  std::uint64_t ticks() const { return ticks_; }
  std::uint64_t rows_read() const { return rows_read_; }

  // --- listening aids for tools (not used by the programs) ---
  // Channels whose bit is set are written volume 0 instead of their own.
  void set_muted_channels(std::uint16_t mask) { muted_channels_ = mask; }
  // Moves the song to the start of order entry `order` (as Bxx would).
  void jump_to_order(std::uint16_t order);
  // Called at the end of every timer interrupt, before its end-of-interrupt,
  // with whether the interrupt was a tick.
  void set_interrupt_observer(std::function<void(const Player&, bool tick)> observer) {
    observer_ = std::move(observer);
  }

 private:
  using EffectRoutine = void (Player::*)(ChannelState&, std::uint8_t);
  struct Effect {
    char letter;
    EffectRoutine row;   // run on the row's first tick (nonzero parameter only)
    EffectRoutine tick;  // run on each of the row's other ticks
  };
  static const std::array<Effect, 26> kEffects;

  bool ensure_data_segment();
  std::uint8_t* data(std::uint16_t offset) { return machine_.ram(data_segment_, offset); }
  std::uint8_t* record(int i) { return data(static_cast<std::uint16_t>(layout::kInstrumentRecords + i * layout::kRecordBytes)); }

  // loader.cpp
  void load_s3m(std::uint16_t handle);
  void load_patterns(std::uint16_t handle, int pointers_read);
  void load_samples(std::uint16_t handle);
  void set_tempo(std::uint8_t tempo);

  // sequencer.cpp
  void timer_interrupt();
  void volume_control_interrupt(pc::Regs& regs);
  void read_row();
  void start_order_entry();
  void apply_event(std::uint8_t what, const std::uint8_t* fields);
  void take_instrument(ChannelState& ch, std::uint8_t instrument);
  void run_tick_effects();
  void update_voices();
  std::uint16_t channel_note_to_period(ChannelState& ch, std::uint8_t note);

  // effects.cpp
  void set_speed(ChannelState& ch, std::uint8_t p);
  void jump_to_order_effect(ChannelState& ch, std::uint8_t p);
  void volume_slide(ChannelState& ch, std::uint8_t p);
  void portamento_down(ChannelState& ch, std::uint8_t p);
  void portamento_up(ChannelState& ch, std::uint8_t p);
  void tone_portamento_start(ChannelState& ch, std::uint8_t p);
  void tone_portamento_tick(ChannelState& ch, std::uint8_t p);
  void tone_portamento_step(ChannelState& ch, std::uint8_t speed);
  void vibrato_start(ChannelState& ch, std::uint8_t p);
  void vibrato_step(ChannelState& ch, std::uint8_t v);
  void arpeggio_start(ChannelState& ch, std::uint8_t p);
  void arpeggio_step(ChannelState& ch, std::uint8_t p);
  void vibrato_volume_slide(ChannelState& ch, std::uint8_t p);
  void tone_portamento_volume_slide(ChannelState& ch, std::uint8_t p);
  void set_sample_offset(ChannelState& ch, std::uint8_t p);
  void retrigger(ChannelState& ch, std::uint8_t p);
  void special_row(ChannelState& ch, std::uint8_t p);
  void special_tick(ChannelState& ch, std::uint8_t p);
  void set_tempo_effect(ChannelState& ch, std::uint8_t p);
  void set_master_volume(ChannelState& ch, std::uint8_t p);

  pc::Machine& machine_;
  GusDriver gus_;
  DosCalls dos_;
  std::uint16_t data_segment_ = 0;
  bool has_data_segment_ = false;
  bool asked_for_data_segment_ = false;

  pc::FarPtr timer_handler_;
  pc::FarPtr volume_handler_;
  std::uint32_t saved_timer_vector_ = 0;
  std::uint32_t saved_volume_vector_ = 0;

  // What the loader left.
  std::uint16_t pattern_segment_ = 0;
  bool has_pattern_segment_ = false;
  int order_count_ = 0;        // order-list entries in the table (at most 256)
  int orders_loaded_ = 0;      // of these, read from the file
  int instrument_count_ = 0;   // at most 100
  int pattern_count_ = 0;      // at most 199
  std::array<Instrument, 100> instruments_{};
  std::array<std::uint32_t, 200> pattern_offsets_{};
  std::uint32_t dram_next_address_ = 0;

  SongState song_;
  std::int16_t master_volume_ = 32;
  std::array<ChannelState, kChannels> channels_{};
  bool event_has_note_ = false;  // for SDy's row routine

  std::uint16_t muted_channels_ = 0;
  std::uint64_t interrupts_ = 0;
  std::uint64_t ticks_ = 0;
  std::uint64_t rows_read_ = 0;
  std::function<void(const Player&, bool)> observer_;
};

}  // namespace player
