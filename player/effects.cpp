// The effects: a row routine run once on the row's first tick (only for a
// nonzero parameter) and a tick routine run on each of the row's other ticks.
// P is the parameter, x its high nibble, y its low nibble.
#include <algorithm>
#include <utility>

#include "player/conversions.h"
#include "player/player.h"
#include "player/tables.h"

namespace player {

namespace {
constexpr std::int32_t kHighestPeriod = 0x7FFF;  // the largest period the player produces by sliding
}  // namespace

// clang-format off
const std::array<Player::Effect, 26> Player::kEffects = {{
    {'A', &Player::set_speed,             nullptr},                              // set speed
    {'B', &Player::jump_to_order_effect,  nullptr},                              // jump to order
    {'C', nullptr,                        nullptr},                              // pattern break: not performed
    {'D', &Player::volume_slide,          &Player::volume_slide},                // volume slide
    {'E', nullptr,                        &Player::portamento_down},             // portamento down
    {'F', nullptr,                        &Player::portamento_up},               // portamento up
    {'G', &Player::tone_portamento_start, &Player::tone_portamento_tick},        // tone portamento
    {'H', &Player::vibrato_start,         &Player::vibrato_step},                // vibrato
    {'I', nullptr,                        nullptr},                              // tremor
    {'J', &Player::arpeggio_start,        &Player::arpeggio_step},               // arpeggio
    {'K', nullptr,                        &Player::vibrato_volume_slide},        // vibrato + volume slide
    {'L', nullptr,                        &Player::tone_portamento_volume_slide},// tone portamento + volume slide
    {'M', nullptr,                        nullptr},
    {'N', nullptr,                        nullptr},
    {'O', &Player::set_sample_offset,     nullptr},                              // sample offset
    {'P', nullptr,                        nullptr},
    {'Q', nullptr,                        &Player::retrigger},                   // retrigger
    {'R', nullptr,                        nullptr},                              // tremolo
    {'S', &Player::special_row,           &Player::special_tick},                // S2y finetune, SCy cut, SDy delay
    {'T', &Player::set_tempo_effect,      nullptr},                              // set tempo
    {'U', nullptr,                        nullptr},
    {'V', &Player::set_master_volume,     nullptr},                              // master volume
    {'W', nullptr,                        nullptr},
    {'X', nullptr,                        nullptr},
    {'Y', nullptr,                        nullptr},
    {'Z', nullptr,                        nullptr},
}};
// clang-format on

void Player::set_speed(ChannelState&, std::uint8_t p) {
  song_.song_speed = p;
  song_.tick_countdown = p;  // the current row already lasts p ticks
}

void Player::jump_to_order_effect(ChannelState&, std::uint8_t p) { jump_to_order(p); }

void Player::volume_slide(ChannelState& ch, std::uint8_t p) {
  int x = p >> 4, y = p & 0x0F;
  int volume = ch.volume;
  bool row = song_.on_row_tick != 0;
  if (x == 0xF && y != 0) {  // fine slide down, row tick only
    if (row) volume = std::max(volume - y, 0);
  } else if (x == 0xF) {  // DF0: a normal slide up by 15
    if (!row) volume = std::min(volume + 15, 64);
  } else if (y == 0xF) {  // fine slide up, row tick only
    if (row) volume = std::min(volume + x, 64);
  } else if (!row) {  // normal slides, other ticks only
    volume = x == 0 ? std::max(volume - y, 0) : std::min(volume + x, 64);
  }
  ch.volume = static_cast<std::uint8_t>(volume);
  ch.volume_word = compute_volume_word(ch.volume, master_volume_);
}

// Exx slides down in pitch (period up) on every tick but the row tick: by P * 4,
// and for the fine forms EEy and EFy by y and y * 4, mirroring Fxx. The period
// stops at 7FFFh.
void Player::portamento_down(ChannelState& ch, std::uint8_t p) {
  int x = p >> 4, y = p & 0x0F;
  std::int32_t step = x == 0xF ? y * 4 : x == 0xE ? y : p * 4;
  ch.period = static_cast<std::uint16_t>(std::min<std::int32_t>(ch.period + step, std::max<std::int32_t>(ch.period, kHighestPeriod)));
  ch.frequency_control = period_to_frequency(ch.period);
}

void Player::portamento_up(ChannelState& ch, std::uint8_t p) {
  int x = p >> 4, y = p & 0x0F;
  std::int32_t step = x == 0xF ? y * 4 : x == 0xE ? y : p * 4;
  // Signed: a period above 7FFFh counts as negative and goes to 0.
  std::int32_t period = static_cast<std::int16_t>(ch.period) - step;
  ch.period = static_cast<std::uint16_t>(std::max<std::int32_t>(period, 0));
  ch.frequency_control = period_to_frequency(ch.period);
}

void Player::tone_portamento_start(ChannelState& ch, std::uint8_t p) {
  ch.portamento_speed = p;
  ch.trigger = kTriggerNone;  // a note in this event does not restart the voice
  std::swap(ch.period, ch.previous_period);
  ch.frequency_control = period_to_frequency(ch.period);
}

void Player::tone_portamento_tick(ChannelState& ch, std::uint8_t p) { tone_portamento_step(ch, p); }

void Player::tone_portamento_step(ChannelState& ch, std::uint8_t speed) {
  if (ch.period == ch.previous_period) return;
  std::int32_t step = speed * 4;
  std::int32_t target = ch.previous_period;
  std::int32_t period = ch.period;
  period = period > target ? std::max(period - step, target) : std::min(period + step, target);
  ch.period = static_cast<std::uint16_t>(period);
  ch.frequency_control = period_to_frequency(ch.period);
}

void Player::vibrato_start(ChannelState& ch, std::uint8_t p) { ch.vibrato_param = p; }

void Player::vibrato_step(ChannelState& ch, std::uint8_t v) {
  int speed = v >> 4, depth = v & 0x0F;
  ch.vibrato_position = static_cast<std::uint8_t>(ch.vibrato_position + speed);
  std::int32_t delta = (vibrato_table[ch.vibrato_position & 31] * depth) >> 5;
  ch.vibrato_position &= 63;
  if (ch.vibrato_position > 31) delta = -delta;
  // The swing stays inside 0..FFFFh instead of wrapping round.
  std::int32_t swung = std::clamp<std::int32_t>(ch.period + delta, 0, 0xFFFF);
  ch.frequency_control = period_to_frequency(static_cast<std::uint16_t>(swung));
}

void Player::arpeggio_start(ChannelState& ch, std::uint8_t p) {
  ch.arpeggio_periods[0] = ch.period;
  int steps[2] = {p >> 4, p & 0x0F};
  for (int i = 0; i < 2; ++i) {
    int semitone = (ch.note & 0x0F) + steps[i];
    int octave = ch.note >> 4;
    while (semitone >= 12) {
      semitone -= 12;
      octave = (octave + 1) & 0x0F;
    }
    ch.arpeggio_periods[static_cast<std::size_t>(i) + 1] =
        channel_note_to_period(ch, static_cast<std::uint8_t>((octave << 4) | semitone));
  }
  ch.arpeggio_index = 1;
  arpeggio_step(ch, p);
}

void Player::arpeggio_step(ChannelState& ch, std::uint8_t) {
  ch.frequency_control = period_to_frequency(ch.arpeggio_periods[ch.arpeggio_index % 3]);
  ch.arpeggio_index = static_cast<std::uint16_t>((ch.arpeggio_index + 1) % 3);
}

void Player::vibrato_volume_slide(ChannelState& ch, std::uint8_t p) {
  volume_slide(ch, p);
  vibrato_step(ch, ch.vibrato_param);
}

void Player::tone_portamento_volume_slide(ChannelState& ch, std::uint8_t p) {
  volume_slide(ch, p);
  tone_portamento_step(ch, ch.portamento_speed);
}

void Player::set_sample_offset(ChannelState& ch, std::uint8_t p) {
  ch.sample_offset = static_cast<std::uint16_t>(p * 256);
}

void Player::retrigger(ChannelState& ch, std::uint8_t p) {
  if ((p & 0x0F) != ch.ticks_since_note) return;
  ch.ticks_since_note = 0;
  ch.trigger = kTriggerStart;
}

// SDy holds back the start of this event's note. Until it starts, the voice
// keeps the pitch it had; then the note starts with its own period, which
// stays the target of a later tone portamento's previous_period as for any
// note. Without a note, the current note restarts at its current period.
void Player::special_row(ChannelState& ch, std::uint8_t p) {
  if ((p >> 4) != 0xD) return;
  ch.trigger = kTriggerNone;
  if (event_has_note_) {
    ch.period = ch.previous_period;
    ch.frequency_control = period_to_frequency(ch.period);
  }
}

void Player::special_tick(ChannelState& ch, std::uint8_t p) {
  int x = p >> 4, y = p & 0x0F;
  switch (x) {
    case 0x2:  // finetune: for the notes that follow
      ch.c4_speed = static_cast<std::int16_t>(finetune_table[static_cast<std::size_t>(y)]);
      break;
    case 0xC:  // note cut: the voice stands still
      if (y == ch.ticks_since_note) {
        ch.period = 0;
        ch.frequency_control = 0;
      }
      break;
    case 0xD:  // note delay: the held-back note starts at the next voice update
      if (y == ch.ticks_since_note) {
        ch.trigger = kTriggerStart;
        ch.vibrato_position = 0;
        ch.period = ch.delayed_period;
        ch.frequency_control = period_to_frequency(ch.period);
      }
      break;
    default:
      break;
  }
}

void Player::set_tempo_effect(ChannelState&, std::uint8_t p) { set_tempo(p); }

void Player::set_master_volume(ChannelState&, std::uint8_t p) {
  master_volume_ = static_cast<std::int16_t>((master_volume_ & 0xFF00) | p);
}

}  // namespace player
