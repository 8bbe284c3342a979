// The player's record of one channel, and the song's timing and position.
#pragma once
#include <array>
#include <cstdint>

namespace player {

struct ChannelState {
  std::uint32_t sample_start = 0;      // sample-memory address of the instrument's first byte
  std::uint16_t sample_last = 0;       // offset of the instrument's last byte (length - 1)
  std::uint8_t volume = 0;             // 0..64 in a well-formed module (larger values are kept)
  std::uint16_t loop_begin = 0;        // offset where a looping sample resumes
  std::uint16_t frequency_control = 0; // value for GF1 register 01h
  std::uint8_t note = 0;               // last started note: octave high nibble, semitone low
  std::uint16_t period = 0;            // 1712 is C-4 at 8363 Hz; 0 is silent
  std::uint16_t previous_period = 0;   // target of a tone portamento
  std::uint16_t sample_offset = 0;     // offset of the next start or move; cleared after each update
  std::int16_t c4_speed = 8363;        // divisor of note_to_period
  std::uint16_t volume_word = 0;       // GF1 volume for register 09h
  std::uint8_t effect = 0;             // 0 none, 1..26 = A..Z
  std::uint8_t effect_param = 0;
  std::uint8_t last_param = 0;         // last nonzero parameter on this channel, whatever its effect
  std::uint8_t vibrato_position = 0;
  std::uint8_t vibrato_param = 0;      // speed high nibble, depth low nibble
  std::uint8_t portamento_speed = 0;
  std::uint8_t ticks_since_note = 0;   // non-row ticks since the note or the last retrigger (wraps)
  std::array<std::uint16_t, 3> arpeggio_periods{};  // base, +x, +y semitones
  std::uint16_t arpeggio_index = 0;    // 0, 1, 2: which plays next
  std::uint8_t trigger = 0;            // 0 nothing; 1 start after an instrument byte; 2 start
  std::uint8_t voice_mode = 0;         // voice control for the start: 8 looping, 0 one-shot
  // The period a note delayed by SDy starts with (its own, not the one before it).
  std::uint16_t delayed_period = 0;
};

// Trigger values.
inline constexpr std::uint8_t kTriggerNone = 0;
inline constexpr std::uint8_t kTriggerInstrument = 1;
inline constexpr std::uint8_t kTriggerStart = 2;
// Voice-control values of a start.
inline constexpr std::uint8_t kVoiceLooping = 0x08;
inline constexpr std::uint8_t kVoiceOneShot = 0x00;
// Voice control of an instrument whose sample is not in card memory: the voice
// is addressed but its stop bit stays set, so it is silent.
inline constexpr std::uint8_t kVoiceSilent = 0x02;

struct SongState {
  std::uint16_t song_speed = 0;      // ticks per row
  std::uint16_t tick_countdown = 0;  // ticks left in the current row
  std::uint32_t tick_step = 0;       // tick-phase increment, set only by set_tempo
  std::uint32_t tick_accumulator = 0;
  std::uint16_t current_row = 0;     // 0..63 next row; 64 = take the next order entry first
  std::uint16_t current_order = 0;   // next order_list entry
  std::uint32_t row_read_offset = 0; // offset in pattern_segment of the next packed row
  std::uint32_t row_read_end = 0;    // end of the current pattern's packed rows
  std::uint8_t on_row_tick = 0;
};

}  // namespace player
