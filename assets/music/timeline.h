// A song as one long grid of rows by eight channels, written bar by bar and
// cut into 64-row patterns at the end. Repeated stretches become one
// pattern played again; row-global effects (speed, tempo) are placed on a
// channel that has no effect of its own on that row.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "s3m/module.h"

namespace music {

constexpr int kChannels = 8;
constexpr int kRowsPerBeat = 4;
constexpr int kRowsPerBar = 16;

// An instrument as the score uses it: its sample number and the shift from
// sounding pitch to pattern note.
struct Instrument {
  uint8_t number = 0;
  int transpose = 0;
  uint32_t c4_speed = 8363;
  uint8_t note(int pitch) const { return s3m::note_byte(pitch + transpose); }
};

class Timeline {
 public:
  explicit Timeline(int bars);

  int rows() const { return static_cast<int>(grid_.size()); }
  s3m::Event& at(int row, int channel);
  const s3m::Event& at(int row, int channel) const;

  // A note with its instrument; volume -1 keeps the instrument's default.
  void note(int row, int channel, const Instrument& ins, int pitch, int volume = -1);
  void volume(int row, int channel, int volume);
  void effect(int row, int channel, char letter, uint8_t param);
  // An effect that acts on the whole song (A, T): put on a free channel later.
  void global(int row, char letter, uint8_t param);
  // Volume 0 on `channel` at `row` unless a note starts there: ends a
  // looping sound. A row past the end is the song's first row, where it
  // starts over.
  void silence(int row, int channel);

  // Copies the notes, volumes and volume slides of `from` into `to`, `delay`
  // rows later, volumes scaled by `gain` (an echo); silences `to` after the
  // copied stretch. Rows past the end are dropped.
  void echo(int from, int to, int delay, double gain, int first_row = 0, int last_row = -1);

  // A channel's fader: its volumes are scaled by `gain` when the module is
  // built (notes without a volume get their instrument's default, scaled).
  void set_channel_gain(int channel, double gain);

  // Cuts the grid into patterns (identical ones shared) and builds the module:
  // the order list gets the two entries the player never plays. `level`
  // scales every volume (events and the samples' defaults) to set the
  // loudness of the whole mix below the card's saturation.
  s3m::Module build(const std::string& title, int speed, int tempo, std::vector<s3m::Sample> samples,
                    double level = 1.0) const;

 private:
  struct Global {
    int row;
    uint8_t command, param;
  };
  std::vector<std::array<s3m::Event, kChannels>> grid_;
  std::vector<Global> globals_;
  std::array<double, kChannels> channel_gain_{1, 1, 1, 1, 1, 1, 1, 1};
};

}  // namespace music
