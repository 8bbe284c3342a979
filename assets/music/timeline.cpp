/*
 * Collects a song as a grid of events and turns it into a module. The writing methods fill cells
 * in any order, later writes replacing earlier ones, while echo copies what is there when it is
 * called. Global effects and channel gains are kept aside, because free channels and final volumes
 * are known only once the score is complete. Build then scales volumes, places the global effects,
 * cuts the grid into patterns and checks the result, all on a copy.
 */
#include "music/timeline.h"

#include <map>
#include <stdexcept>

#include "s3m/player_limits.h"
#include "s3m/writer.h"

namespace music {

Timeline::Timeline(int bars) : grid_(static_cast<size_t>(bars) * kRowsPerBar) {
  // Four bars of 16 rows are one pattern of 64, so build can cut the grid without a remainder.
  if (bars <= 0 || bars % 4 != 0) throw std::invalid_argument("timeline: bars must be a positive multiple of 4");
}

s3m::Event& Timeline::at(int row, int channel) {
  if (row < 0 || row >= rows() || channel < 0 || channel >= kChannels)
    throw std::out_of_range("timeline: row " + std::to_string(row) + " channel " + std::to_string(channel));
  return grid_[row][channel];
}

const s3m::Event& Timeline::at(int row, int channel) const {
  return const_cast<Timeline*>(this)->at(row, channel);
}

// Leaves the cell's effect alone, so an effect written earlier on the row stays with the new note.
void Timeline::note(int row, int channel, const Instrument& ins, int pitch, int volume) {
  s3m::Event& e = at(row, channel);
  e.note = ins.note(pitch);
  e.instrument = ins.number;
  // Without a volume the instrument's default applies, even over a silence
  // written there before.
  e.volume = volume >= 0 ? static_cast<uint8_t>(volume > 64 ? 64 : volume) : s3m::kNoVolume;
}

void Timeline::volume(int row, int channel, int volume) {
  at(row, channel).volume = static_cast<uint8_t>(volume < 0 ? 0 : (volume > 64 ? 64 : volume));
}

// A cell holds a single effect; a second call on the same cell replaces the first.
void Timeline::effect(int row, int channel, char letter, uint8_t param) {
  s3m::Event& e = at(row, channel);
  e.command = s3m::effect(letter);
  e.param = param;
}

void Timeline::global(int row, char letter, uint8_t param) {
  if (row < 0 || row >= rows()) throw std::out_of_range("timeline: global effect outside the song");
  globals_.push_back({row, s3m::effect(letter), param});
}

void Timeline::set_channel_gain(int channel, double gain) {
  if (channel < 0 || channel >= kChannels) throw std::out_of_range("timeline: no channel " + std::to_string(channel));
  channel_gain_[channel] = gain;
}

void Timeline::silence(int row, int channel) {
  if (row < 0) return;
  row %= rows();  // past the end: where the song starts over
  s3m::Event& e = at(row, channel);
  if (e.note != s3m::kNoNote) return;
  e.volume = 0;
}

void Timeline::echo(int from, int to, int delay, double gain, int first_row, int last_row) {
  if (last_row < 0) last_row = rows() - 1;
  // Rows are read in ascending order, so `from` and `to` must differ, or the copies would be
  // copied again.
  for (int r = first_row; r <= last_row && r + delay < rows(); ++r) {
    const s3m::Event& src = at(r, from);
    s3m::Event& dst = at(r + delay, to);
    if (src.note != s3m::kNoNote && src.note != s3m::kNoteOff) {
      dst.note = src.note;
      dst.instrument = src.instrument;
      // A note without a volume counts as 48 here, not as its instrument's default. With gain 0.4
      // a note of 36 echoes at 14.
      dst.volume = static_cast<uint8_t>((src.has_volume() ? src.volume : 48) * gain + 0.5);
    } else if (src.has_volume()) {
      dst.volume = static_cast<uint8_t>(src.volume * gain + 0.5);
    }
    if (src.command == s3m::effect('D')) {
      dst.command = src.command;
      dst.param = src.param;
    }
  }
  silence(last_row + delay + 1, to);
}

s3m::Module Timeline::build(const std::string& title, int speed, int tempo, std::vector<s3m::Sample> samples,
                            double level) const {
  auto scaled = [](uint8_t v, double gain) {
    const int s = static_cast<int>(v * gain + 0.5);
    // Keeps quiet notes from vanishing: 1 at level 0.47 would round to 0 and is held at 1. Zero
    // stays zero, so written silences survive.
    return static_cast<uint8_t>(v > 0 && s == 0 ? 1 : (s > 64 ? 64 : s));
  };
  auto grid = grid_;
  for (auto& row : grid)
    for (int c = 0; c < kChannels; ++c) {
      s3m::Event& e = row[c];
      // A note without a volume plays at its sample's default, which no channel gain can reach, so
      // the default is written out here. This must come before the samples are scaled below, or
      // the level would be applied twice.
      if (!e.has_volume() && e.instrument > 0 && e.instrument <= samples.size() && channel_gain_[c] != 1.0)
        e.volume = samples[e.instrument - 1].volume;
      if (e.has_volume()) e.volume = scaled(e.volume, level * channel_gain_[c]);
    }
  for (s3m::Sample& s : samples) s.volume = scaled(s.volume, level);
  for (const Global& g : globals_) {
    // Prefer a channel without any event whose sound has no pitch effect
    // running (the effect would hold the pitch the effect left), then any
    // channel without an event, then one with an event but no effect.
    auto pitch_effect_before = [&](int c) {
      if (g.row == 0) return false;
      const uint8_t cmd = grid[g.row - 1][c].command;
      for (char l : {'E', 'F', 'G', 'H', 'J', 'K', 'L'})
        if (cmd == s3m::effect(l)) return true;
      return false;
    };
    int chosen = -1;
    // Three passes, each less strict, and each from the last channel down. The effect is written
    // at once, so the next global on the same row sees that channel as taken.
    for (int pass = 0; pass < 3 && chosen < 0; ++pass)
      for (int c = kChannels - 1; c >= 0 && chosen < 0; --c) {
        const s3m::Event& e = grid[g.row][c];
        if (pass == 0 ? e.empty() && !pitch_effect_before(c) : pass == 1 ? e.empty() : !e.has_command()) chosen = c;
      }
    if (chosen < 0) throw std::logic_error("timeline: no free channel for a global effect at row " + std::to_string(g.row));
    grid[g.row][chosen].command = g.command;
    grid[g.row][chosen].param = g.param;
  }

  s3m::Module m;
  m.title = title;
  m.initial_speed = static_cast<uint8_t>(speed);
  m.initial_tempo = static_cast<uint8_t>(tempo);
  m.channel_count = kChannels;
  m.samples = std::move(samples);
  // Maps packed pattern bytes to a pattern number. A stretch that packs to the same bytes as an
  // earlier one adds only an entry to the order list.
  std::map<std::vector<uint8_t>, uint8_t> known;
  for (int start = 0; start < rows(); start += s3m::kRowsPerPattern) {
    s3m::Pattern p;
    for (int r = 0; r < s3m::kRowsPerPattern; ++r)
      for (int c = 0; c < kChannels; ++c) p.rows[r][c] = grid[start + r][c];
    const std::vector<uint8_t> packed = s3m::pack_pattern(p);
    auto it = known.find(packed);
    if (it == known.end()) {
      it = known.emplace(packed, static_cast<uint8_t>(m.patterns.size())).first;
      m.patterns.push_back(p);
    }
    m.orders.push_back(it->second);
  }
  m.orders.push_back(s3m::kOrderEnd);  // the player never plays the last two entries
  m.orders.push_back(s3m::kOrderEnd);

  // Checked on the finished module, so a song beyond the player's limits fails here with the first
  // problem found.
  const auto problems = s3m::player_limit_problems(m);
  if (!problems.empty()) throw std::runtime_error("module '" + title + "': " + problems.front());
  return m;
}

}  // namespace music
