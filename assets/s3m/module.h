// In-memory model of a Scream Tracker 3 module as our generators build it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace s3m {

constexpr int kRowsPerPattern = 64;
constexpr int kMaxChannels = 32;

constexpr uint8_t kNoNote = 0xFF;     // event carries no note
constexpr uint8_t kNoteOff = 0xFE;    // "^^" in trackers
constexpr uint8_t kNoVolume = 0xFF;   // event carries no volume byte
constexpr uint8_t kOrderEnd = 0xFF;   // order-list marker: end of song / padding

// Effect letters as stored in the command byte (A = 1 ... Z = 26).
constexpr uint8_t effect(char letter) { return static_cast<uint8_t>(letter - 'A' + 1); }

// Note byte: octave in the high nibble, semitone 0..11 in the low nibble.
// `pitch` counts semitones from C-0 (C-4 = 48).
constexpr uint8_t note_byte(int pitch) {
  return static_cast<uint8_t>(((pitch / 12) << 4) | (pitch % 12));
}

// One cell of a pattern: what a tracker shows for one channel on one row.
struct Event {
  uint8_t note = kNoNote;
  uint8_t instrument = 0;  // 0 = none, else 1-based sample number
  uint8_t volume = kNoVolume;
  uint8_t command = 0;     // 0 = none, else effect letter number
  uint8_t param = 0;

  bool has_note_or_instrument() const { return note != kNoNote || instrument != 0; }
  bool has_volume() const { return volume != kNoVolume; }
  bool has_command() const { return command != 0 || param != 0; }
  bool empty() const { return !has_note_or_instrument() && !has_volume() && !has_command(); }
};

struct Pattern {
  std::array<std::array<Event, kMaxChannels>, kRowsPerPattern> rows{};
};

// An 8-bit mono sample instrument. `data` holds unsigned samples (128 = silence).
// A looping sample repeats from `loop_begin` to the end of `data`.
struct Sample {
  std::string name;       // up to 27 characters are stored
  std::string file_name;  // up to 12 characters are stored
  std::vector<uint8_t> data;
  bool loop = false;
  uint32_t loop_begin = 0;
  uint8_t volume = 64;  // default volume 0..64
  uint32_t c4_speed = 8363;
};

struct Module {
  std::string title;  // up to 27 characters are stored
  uint8_t initial_speed = 6;
  uint8_t initial_tempo = 125;
  uint8_t global_volume = 64;
  uint8_t master_volume = 0xB0;  // stereo flag + 48, as trackers write it
  int channel_count = 8;         // channels 0..channel_count-1 are enabled
  std::vector<uint8_t> orders;   // the whole order list, as written
  std::vector<Sample> samples;
  std::vector<Pattern> patterns;
};

}  // namespace s3m
