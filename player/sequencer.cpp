// timer_interrupt: advances the tick phase and either reads a row, runs the
// per-tick effects, or (on interrupts without a tick) writes the channels to
// their GF1 voices.
#include "player/conversions.h"
#include "player/data_layout.h"
#include "player/player.h"

namespace player {

namespace {
constexpr std::uint8_t kNoteCut = 0xFE;  // starts nothing and cuts nothing
constexpr std::uint8_t kHasNote = 0x20;
constexpr std::uint8_t kHasVolume = 0x40;
constexpr std::uint8_t kHasEffect = 0x80;
}  // namespace

void Player::timer_interrupt() {
  ++interrupts_;
  // Two 16-bit additions: the high words, then the low words with that carry;
  // a carry out of the low word is a tick.
  std::uint32_t acc = song_.tick_accumulator;
  std::uint32_t high = (acc >> 16) + (song_.tick_step >> 16);
  std::uint32_t low = (acc & 0xFFFF) + (song_.tick_step & 0xFFFF) + (high >> 16);
  song_.tick_accumulator = ((high & 0xFFFF) << 16) | (low & 0xFFFF);
  bool tick = (low >> 16) != 0;
  if (tick) ++ticks_;
  if (!tick) {
    update_voices();
  } else if (--song_.tick_countdown != 0) {
    run_tick_effects();
  } else {
    read_row();
  }
  if (observer_) observer_(*this, tick);
  machine_.out8(0x20, 0x20);  // non-specific end of interrupt
}

void Player::start_order_entry() {
  song_.current_row = 0;
  // The last two entries of the order list are never played; with fewer than
  // three entries, entry 0 repeats.
  int limit = order_count_ >= 2 ? order_count_ - 2 : 0;
  if (song_.current_order >= limit) song_.current_order = 0;
  int entry = song_.current_order;
  // An entry that names no loaded pattern (FEh and FFh included) plays as an
  // empty pattern: its rows have no events.
  song_.row_read_offset = 0;
  song_.row_read_end = 0;
  if (entry < orders_loaded_) {
    int pattern = *data(static_cast<std::uint16_t>(layout::kOrderList + entry));
    if (pattern < pattern_count_) {
      song_.row_read_offset = pattern_offsets_[static_cast<std::size_t>(pattern)];
      song_.row_read_end = pattern_offsets_[static_cast<std::size_t>(pattern) + 1];
    }
  }
  song_.current_order = static_cast<std::uint16_t>(song_.current_order + 1);
}

void Player::read_row() {
  song_.on_row_tick = 1;
  song_.tick_countdown = song_.song_speed;
  ++rows_read_;
  if (song_.current_row >= 64) start_order_entry();
  for (int c = 0; c < kPlayedChannels; ++c) {
    channels_[static_cast<std::size_t>(c)].effect = 0;
    channels_[static_cast<std::size_t>(c)].effect_param = 0;
  }
  // Events until a 0 byte, never past the pattern's end: a row that runs into
  // it ends there, and so does an event cut short by it.
  std::uint32_t at = song_.row_read_offset;
  const std::uint32_t end = song_.row_read_end;
  const std::uint8_t* rows = has_pattern_segment_ ? machine_.ram(pattern_segment_, 0) : nullptr;
  while (at < end) {
    std::uint8_t what = rows[at++];
    if (what == 0) break;
    std::uint32_t size = ((what & kHasNote) ? 2 : 0) + ((what & kHasVolume) ? 1 : 0) + ((what & kHasEffect) ? 2 : 0);
    if (end - at < size) {
      at = end;
      break;
    }
    apply_event(what, rows + at);
    at += size;
  }
  song_.current_row = static_cast<std::uint16_t>(song_.current_row + 1);
  song_.row_read_offset = at;
}

void Player::apply_event(std::uint8_t what, const std::uint8_t* fields) {
  int c = what & 0x1F;
  std::uint8_t note = 0xFF, instrument = 0, volume = 0, effect = 0, param = 0;
  const std::uint8_t* f = fields;
  if (what & kHasNote) {
    note = *f++;
    instrument = *f++;
  }
  if (what & kHasVolume) volume = *f++;
  if (what & kHasEffect) {
    effect = *f++;
    param = *f++;
  }
  // Events that the records and tables cannot hold are skipped whole.
  if (c >= kChannels) return;
  if (instrument != 0 &&
      (instrument > instrument_count_ || instruments_[instrument - 1u] == Instrument::kAbsent))
    return;
  bool starts_note = (what & kHasNote) && note < kNoteCut;
  if (starts_note && (note & 0x0F) >= 12) return;

  ChannelState& ch = channels_[static_cast<std::size_t>(c)];
  ch.effect = 0;
  ch.effect_param = 0;
  if (what & kHasNote) {
    if (instrument != 0) take_instrument(ch, instrument);
    if (starts_note) {
      ch.ticks_since_note = 0;
      ch.vibrato_position = 0;
      ch.note = note;
      ch.period = channel_note_to_period(ch, note);
      ch.frequency_control = period_to_frequency(ch.period);
      if (instrument == 0) ch.trigger = kTriggerStart;
    }
  }
  if (what & kHasVolume) ch.volume = volume;
  if (what & kHasEffect) {
    ch.effect = effect;
    bool run = param != 0;
    if (!run) param = ch.last_param;
    ch.effect_param = param;
    ch.last_param = param;
    // The period SDy starts its note with: the one this event leaves, also
    // when S00 takes a Dy from last_param and no row routine runs.
    ch.delayed_period = ch.period;
    if (run && effect >= 1 && effect <= 26) {
      if (EffectRoutine routine = kEffects[effect - 1u].row) {
        event_has_note_ = starts_note;
        (this->*routine)(ch, param);
      }
    }
  }
}

void Player::take_instrument(ChannelState& ch, std::uint8_t instrument) {
  using namespace layout;
  const std::uint8_t* rec = record(instrument - 1);
  auto word = [rec](int at) { return static_cast<std::uint16_t>(rec[at] | (rec[at + 1] << 8)); };
  ch.trigger = kTriggerInstrument;
  ch.volume = rec[kRecordVolume];
  ch.c4_speed = static_cast<std::int16_t>(word(kRecordC4Speed));
  if (instruments_[instrument - 1u] == Instrument::kSilent) {
    ch.sample_start = 0;
    ch.sample_last = 0;
    ch.loop_begin = 0;
    ch.voice_mode = kVoiceSilent;
    return;
  }
  ch.sample_start = word(kRecordAddress) | (std::uint32_t{word(kRecordAddress + 2)} << 16);
  ch.voice_mode = rec[kRecordFlags] == 0 ? kVoiceOneShot : kVoiceLooping;
  ch.sample_last = word(kRecordLength);
  ch.loop_begin = word(kRecordLoopBegin);
}

std::uint16_t Player::channel_note_to_period(ChannelState& ch, std::uint8_t note) {
  std::uint16_t period = note_to_period(note, ch.c4_speed);
  ch.previous_period = ch.period;
  return period;
}

void Player::run_tick_effects() {
  song_.on_row_tick = 0;
  for (int c = 0; c < kPlayedChannels; ++c) {
    ChannelState& ch = channels_[static_cast<std::size_t>(c)];
    ch.ticks_since_note = static_cast<std::uint8_t>(ch.ticks_since_note + 1);
    if (ch.effect >= 1 && ch.effect <= 26) {
      if (EffectRoutine routine = kEffects[ch.effect - 1u].tick) (this->*routine)(ch, ch.effect_param);
    }
  }
}

void Player::update_voices() {
  song_.on_row_tick = 0;
  for (int c = 0; c < kPlayedChannels; ++c) {
    ChannelState& ch = channels_[static_cast<std::size_t>(c)];
    gus_.select_voice(c);
    if (ch.trigger == kTriggerStart) {
      gus_.write8(gus_reg::kVoiceControl, 0x02);
      gus_.set_voice_addresses(ch.sample_start, ch.sample_offset, ch.sample_last, ch.loop_begin);
    } else if (ch.trigger == kTriggerInstrument) {
      gus_.set_voice_addresses(ch.sample_start, ch.sample_offset, ch.sample_last, ch.loop_begin);
      ch.trigger = kTriggerStart;
    } else if (ch.sample_offset != 0) {
      gus_.move_position(ch.sample_start, ch.sample_offset);
    }
    if (ch.effect == 0) ch.frequency_control = period_to_frequency(ch.period);
    gus_.write16_twice(gus_reg::kFrequency, ch.frequency_control);
    ch.volume_word = compute_volume_word(ch.volume, master_volume_);
    bool muted = (muted_channels_ >> c) & 1;
    gus_.write16(gus_reg::kVolume, muted ? compute_volume_word(0, 0) : ch.volume_word);
  }
  for (int c = 0; c < kPlayedChannels; ++c) {
    ChannelState& ch = channels_[static_cast<std::size_t>(c)];
    gus_.select_voice(c);
    if (ch.trigger == kTriggerStart) gus_.write8(gus_reg::kVoiceControl, ch.voice_mode);
    ch.trigger = kTriggerNone;
    ch.sample_offset = 0;
  }
}

}  // namespace player
