// "vek2": swung funk in E dorian at 112 beats a minute for the second demo
// program. Electric-piano chords, a popping bass, muted string plucks and a
// singing lead; verse, chorus, a bass break, a bridge with echoes and the
// chorus again. The swing is the speed alternating 7 and 5 ticks a row.
#include <stdexcept>
#include <string>
#include <vector>

#include "music/bank.h"
#include "music/chords.h"
#include "music/phrase.h"
#include "music/songs.h"
#include "music/timeline.h"
#include "synth/drums.h"
#include "synth/pluck.h"
#include "synth/tone.h"

namespace music {
namespace {

// Each track sounds one note at a time. That is why whole chords are baked into single samples,
// and why the lead's echo can borrow kPluck or kPad in sections where the plucks or the strings
// rest.
enum Channel { kKick, kSnare, kHat, kBass, kLead, kKeys, kPad, kPluck };

// Rootless voicings (semitones above the root) of the chord shapes used.
struct Shape {
  const char* quality;
  // plucks reads entries 1 and 2, so a new shape needs at least three notes.
  std::vector<double> notes;
};
// A shape's position here is also its index in Sounds::keys and Sounds::strings, because
// make_instruments fills both by walking this table. The suffix of every chord name used in the
// song must appear here exactly, or harmony throws.
const std::vector<Shape> kShapes = {
    {"m9", {3, 7, 10, 14}}, {"13", {4, 10, 14, 21}}, {"maj9", {4, 7, 11, 14}}, {"m7", {3, 7, 10, 15}}, {"7", {4, 10, 15, 19}},
};

struct Sounds {
  Instrument kick, snare, rim, hat, open_hat, shaker, bass, lead, pluck, drum_break;
  // make_break replaces this with the figure for the rate the break is really played at; chop
  // needs it to turn ticks into sample offsets.
  double break_bytes_per_tick = 512;
  // Whole chords, in the order of kShapes, played at the pitch of the chord's root.
  std::vector<Instrument> keys, strings;  // per shape
};

// The song's swing: even rows last 7 ticks, odd rows 5.
int tick_of_row(int row) { return 12 * (row / 2) + 7 * (row % 2); }

// One swung bar of our own drums as a single sample, to be chopped with
// sample offsets in the break. It is rendered at about 512 bytes per tick of
// the song's tempo; `bytes_per_tick` returns the exact figure at the rate the
// card will play it.
Instrument make_break(Bank& bank, double& bytes_per_tick) {
  // The division by 500 is done in integers and gives 29360, so the result is about 44.82 ticks a
  // second. The 112 here must agree with the tempo given to the timeline and to build, or slices
  // of the break drift away from the rows.
  const double ticks_per_second = 1193182.0 / 11927.0 * (112 * 131072 / 500) / 65536.0;
  double played_rate = 0;
  // The generator receives the rate the sample will be played at, which may differ from the
  // requested 22947 Hz or so. It is captured because bytes_per_tick must describe the sample as
  // played, which relies on the generator having run by the time hit returns.
  const Instrument ins = bank.hit("break", 512.0 * ticks_per_second, [&](double rate) {
    played_rate = rate;
    const double tick = rate / ticks_per_second;
    synth::KickRecipe kick;
    kick.start_hz = 140;
    kick.end_hz = 50;
    kick.length_s = 0.3;
    kick.decay_s = 0.32;
    kick.drive = 1.4;
    synth::SnareRecipe snare;
    snare.body_hz = 205;
    snare.noise_decay_s = 0.16;
    snare.length_s = 0.22;
    synth::HatRecipe hat;
    hat.decay_s = 0.03;
    hat.length_s = 0.045;
    hat.metal = 0.4;
    synth::HatRecipe open = hat;
    open.decay_s = 0.2;
    open.length_s = 0.16;
    const synth::Signal k = synth::kick(kick, rate), sn = synth::snare(snare, rate), h = synth::hat(hat, rate),
                        o = synth::hat(open, rate);
    // Eight pairs of 7 + 5 ticks make 96 ticks a bar, about 49152 samples at 512 a tick.
    synth::Signal bar(static_cast<size_t>(96 * tick) + 1, 0.0);
    const char* kicks = "X.....x...X..x..";
    const char* snares = "....S..g.g..S..g";
    const char* hats = "HhHhHhHhHhHhHhoh";
    for (int r = 0; r < 16; ++r) {
      // Hits sit on swung ticks: row 3 starts at tick 19, not 18. chop finds them again with the
      // same tick_of_row, so both must share one swing.
      const auto at = static_cast<size_t>(tick_of_row(r) * tick);
      if (kicks[r] != '.') synth::mix_into(bar, k, kicks[r] == 'X' ? 1.0 : 0.6, at);
      if (snares[r] != '.') synth::mix_into(bar, sn, snares[r] == 'S' ? 0.9 : 0.25, at);
      if (hats[r] == 'o') synth::mix_into(bar, o, 0.3, at);
      else synth::mix_into(bar, h, hats[r] == 'H' ? 0.3 : 0.18, at);
    }
    // The bar is cut to length before normalising, so that nothing beyond its end counts towards
    // the peak. The fade comes last and keeps the end of the sample from clicking.
    bar.resize(static_cast<size_t>(96 * tick));
    synth::normalise(bar, 1.0);
    synth::fade_out(bar, 64);
    return bar;
  }, 52);
  bytes_per_tick = played_rate / ticks_per_second;
  return ins;
}

// Plays slices of the break: `slices` names, for each row of a bar, the row
// of the break to play; a slice that continues the one before needs no new
// start.
void chop(Timeline& tl, const Sounds& s, int bar, const std::vector<int>& slices, int channel) {
  // -2 + 1 is -1, which no slice equals, so the first row of a bar starts a note even for slice 0,
  // and nothing carries over from the bar before.
  int previous = -2;
  for (int r = 0; r < 16; ++r) {
    const int slice = slices[r];
    // For 0 1 2 3 0 1 2 3 only rows 0 and 4 get a note, since the sample runs on by itself in
    // between. A repeated slice such as 12 12 starts again each time, because 12 is not 13.
    if (slice != previous + 1) {
      const int row = bar * kRowsPerBar + r;
      // The pitch sets how many bytes pass in a tick. Another pitch would make a slice that runs
      // over several rows drift away from them.
      tl.note(row, channel, s.drum_break, 60, 52);
      // The offset effect counts in units of 256 bytes. Slice 4 begins at tick 24 and gives 24 *
      // 512 / 256 = 48; slice 15 begins at tick 91 and gives 182, which still fits the one-byte
      // parameter. Much more than 700 bytes a tick would overflow it. Slice 0 needs no effect, as
      // a new note starts at the beginning anyway.
      const int offset = static_cast<int>(tick_of_row(slice) * s.break_bytes_per_tick / 256.0 + 0.5);
      if (offset > 0) tl.effect(row, channel, 'O', static_cast<uint8_t>(offset));
    }
    previous = slice;
  }
}

// Renders all samples of the song into the bank. The generators work from the rate, and for
// pitched sounds the frequency, that the bank passes in; using a fixed rate instead would put the
// sound out of tune and change its length.
Sounds make_instruments(Bank& bank) {
  Sounds s;
  s.kick = bank.hit("kick", 22050, [](double rate) {
    synth::KickRecipe k;
    k.start_hz = 150;
    k.end_hz = 52;
    k.length_s = 0.34;
    k.decay_s = 0.38;
    k.drive = 1.0;
    k.click = 0.35;
    return synth::kick(k, rate);
  }, 60);
  s.snare = bank.hit("snare", 22050, [](double rate) {
    synth::SnareRecipe k;
    k.body_hz = 215;
    k.body_level = 0.6;
    k.noise_decay_s = 0.18;
    k.noise_low_hz = 1400;
    k.length_s = 0.24;
    return synth::snare(k, rate);
  }, 52);
  s.rim = bank.hit("rim", 22050, [](double rate) {
    synth::BlockRecipe k;
    k.hz = 1750;
    k.second_hz = 560;
    k.decay_s = 0.04;
    return synth::block(k, rate);
  }, 40);
  // Hats and shaker ask for twice the rate of the drums, because a sample holds nothing above half
  // its rate: 11025 Hz at 22050, too dull for sounds that are mostly treble.
  s.hat = bank.hit("closed hat", 44100, [](double rate) {
    synth::HatRecipe k;
    k.decay_s = 0.035;
    k.length_s = 0.05;
    k.metal = 0.5;
    return synth::hat(k, rate);
  }, 30);
  s.open_hat = bank.hit("open hat", 44100, [](double rate) {
    synth::HatRecipe k;
    k.decay_s = 0.3;
    k.length_s = 0.28;
    k.metal = 0.5;
    k.seed = 44;
    return synth::hat(k, rate);
  }, 26);
  s.shaker = bank.hit("shaker", 44100, [](double rate) { return synth::shaker({}, rate); }, 26);
  s.drum_break = make_break(bank, s.break_bytes_per_tick);

  synth::ToneRecipe bass;
  // The sine lies an octave below the played note and gives the bass its weight, while the square
  // and the slightly detuned saw supply the edge that the falling cutoff shapes into a pop.
  bass.oscillators = {{synth::Wave::kSquare, 0, 0, 0.8}, {synth::Wave::kSaw, 0, 4, 0.6}, {synth::Wave::kSine, -12, 0, 0.5}};
  bass.length_s = 0.45;
  bass.decay_s = 0.7;
  bass.cutoff_start_hz = 3600;
  bass.cutoff_end_hz = 420;
  bass.cutoff_time_s = 0.12;
  bass.resonance = 3.0;
  bass.drive = 0.6;
  s.bass = bank.tone("pop bass", 16, 43, 31, bass, 50);

  synth::ToneRecipe lead;
  lead.oscillators = {{synth::Wave::kTriangle, 0, 0, 1.0}, {synth::Wave::kSine, 12, 3, 0.35}, {synth::Wave::kSaw, 0, -4, 0.12}};
  lead.loop = true;
  lead.attack_s = 0.18;
  lead.loop_s = 0.5;
  lead.rise_s = 0.02;
  lead.sustain = 0.85;
  lead.cutoff_start_hz = 6000;
  lead.cutoff_end_hz = 3000;
  s.lead = bank.tone("lead", 55, 81, 67, lead, 44);

  s.pluck = bank.pitched("mute pluck", 55, 79, 67, false, 0.32, [](double rate, double hz) {
    synth::PluckRecipe p;
    p.pitch_hz = hz;
    p.length_s = 0.32;
    p.brightness = 0.55;
    p.damping = 0.985;
    return synth::Tone{synth::pluck(p, rate), 0};
  }, 34);

  // Both vectors grow by one entry per shape, in table order, so that Harmony::shape can index
  // either of them.
  for (const Shape& shape : kShapes) {
    // The limits 40 and 51 are the range of roots that harmony returns; widen them together.
    s.keys.push_back(bank.pitched(std::string("keys ") + shape.quality, 40, 51, 45, false, 1.1, [&shape](double rate, double hz) {
      synth::FmRecipe f;
      f.pitch_hz = hz;
      f.chord = shape.notes;
      f.ratio = 1.0;
      f.index = 1.7;
      f.index_decay_s = 0.5;
      f.decay_s = 2.6;
      f.length_s = 1.1;
      f.tine = 0.22;
      f.detune_cents = 6;
      return synth::Tone{synth::fm_tone(f, rate), 0};
    }, 40));
    synth::ToneRecipe strings;
    // Two saws per chord note, one tuned a little down and one a little up, beat slowly against
    // each other like a section of players. A shape of four notes makes eight oscillators.
    for (double n : shape.notes) {
      strings.oscillators.push_back({synth::Wave::kSaw, n, -8, 0.5, true});
      strings.oscillators.push_back({synth::Wave::kSaw, n, 7, 0.5, true});
    }
    // A bar lasts about 2.1 seconds but attack and loop together only 1.5, so the sample has to
    // loop to hold its chord for the whole bar.
    strings.loop = true;
    strings.attack_s = 0.5;
    strings.loop_s = 1.0;
    strings.rise_s = 0.45;
    strings.sustain = 1.0;
    strings.cutoff_start_hz = 1800;
    strings.cutoff_end_hz = 2600;
    strings.resonance = 0.8;
    s.strings.push_back(bank.tone(std::string("strings ") + shape.quality, 40, 51, 45, strings, 36));
  }
  return s;
}

struct Harmony {
  int root;      // pitch of the chord root in 40..51 (voicings sit above it)
  size_t shape;  // index into kShapes
  int bass;      // bass root pitch, E1..D#2
};

// Splits a chord name into a root and a shape and places the root once for the chord samples and
// once for the bass. F#m7 gives root 42, the m7 shape and bass 18.
Harmony harmony(const std::string& name) {
  const Chord c = parse_chord(name);
  // Skips the root letter and, if present, its accidental: "F#m7" leaves "m7" and "B7" leaves "7".
  // The size test keeps a one-letter name from being read past its letter; its empty suffix then
  // matches no shape.
  const std::string quality = name.substr(name.size() > 1 && (name[1] == '#' || name[1] == 'b') ? 2 : 1);
  for (size_t i = 0; i < kShapes.size(); ++i)
    if (quality == kShapes[i].quality) {
      // Twelve neighbouring pitches cover every pitch class, so with c.root in 0..11 this stops by
      // 51 at the latest, and the bass search below by 27. Both start on E, the lowest root of the
      // song.
      int root = 40;
      while (root % 12 != c.root) ++root;
      int bass = 16;
      while (bass % 12 != c.root) ++bass;
      return {root, i, bass};
    }
  // An unknown suffix stops the build of the song instead of leaving a silent bar.
  throw std::invalid_argument("vek2: no voicing for " + name);
}

// Electric piano comping: syncopated stabs; `busy` adds pushes.
void keys(Timeline& tl, const Sounds& s, int bar, const std::vector<std::string>& chords, bool busy, int volume = 40) {
  // Each string is one bar of 16 steps. The two alternate by position in the chord list, not by
  // bar number, so every call starts with the first one.
  static const char* kComp[2] = {"x.....x...x.....", "..x...x.....x..."};
  static const char* kBusy[2] = {"x..x..x...x..x..", ".x.x..x...x.x..."};
  for (size_t i = 0; i < chords.size(); ++i) {
    const Harmony h = harmony(chords[i]);
    const int row = (bar + static_cast<int>(i)) * kRowsPerBar;
    const char* line = busy ? kBusy[i % 2] : kComp[i % 2];
    // Stabs on a beat get the full volume and those between beats 8 less: at volume 40, row 0
    // plays at 40 and rows 6 and 10 at 32.
    for (int r = 0; line[r]; ++r)
      if (line[r] == 'x') tl.note(row + r, kKeys, s.keys[h.shape], h.root, r % 4 == 0 ? volume : volume - 8);
  }
}

// Strings: one chord a bar, held; the last one fades.
void strings(Timeline& tl, const Sounds& s, int bar, const std::vector<std::string>& chords, int volume) {
  for (size_t i = 0; i < chords.size(); ++i) {
    const Harmony h = harmony(chords[i]);
    tl.note((bar + static_cast<int>(i)) * kRowsPerBar, kPad, s.strings[h.shape], h.root, volume);
  }
  const int end = (bar + static_cast<int>(chords.size())) * kRowsPerBar;
  // The slide takes 4 off the volume on each tick of a row but the first. Six swung rows have 30
  // such ticks, enough to bring even the full volume of 64 to zero before the note is cut.
  for (int r = end - 6; r < end; ++r) tl.effect(r, kPad, 'D', 0x04);
  tl.silence(end, kPad);
}

// Popping bass: the riff follows each chord's root, seventh and octave.
void bass(Timeline& tl, const Sounds& s, int bar, const std::vector<std::string>& chords, int variant) {
  static const char* kRiffs[3] = {"R..R..O.R.R.O.7.", "R.gR..5.O..O5.7.", "R..O..R.gR.7.O5."};
  for (size_t i = 0; i < chords.size(); ++i) {
    const Harmony h = harmony(chords[i]);
    const int row = (bar + static_cast<int>(i)) * kRowsPerBar;
    // Only the major shape has its seventh 11 semitones up; the others use 10. The std::string
    // makes this compare text, where two plain char pointers would compare addresses.
    const int seventh = kShapes[h.shape].quality == std::string("maj9") ? 11 : 10;
    // The variant shifts the cycle of three riffs, so two passes over the same chords differ: with
    // variant 1, bar 0 takes riff 1 and bar 2 takes riff 0.
    const char* riff = kRiffs[(variant + i) % 3];
    for (int r = 0; riff[r]; ++r) {
      switch (riff[r]) {
        case 'R': tl.note(row + r, kBass, s.bass, h.bass, r % 4 == 0 ? 54 : 46); break;
        // A ghost note: the root again, at less than half the usual volume, felt more than heard.
        case 'g': tl.note(row + r, kBass, s.bass, h.bass, 22); break;
        case 'O': tl.note(row + r, kBass, s.bass, h.bass + 12, 48); break;
        case '5': tl.note(row + r, kBass, s.bass, h.bass + 7, 42); break;
        case '7': tl.note(row + r, kBass, s.bass, h.bass + seventh, 42); break;
        default: break;
      }
    }
  }
}

// Muted plucks on the off-beat sixteenths: chord tones high up.
void plucks(Timeline& tl, const Sounds& s, int bar, const std::vector<std::string>& chords, int volume) {
  static const char* kScratch = "..x.x..x..x.x..x";
  for (size_t i = 0; i < chords.size(); ++i) {
    const Harmony h = harmony(chords[i]);
    const auto& shape = kShapes[h.shape].notes;
    const int row = (bar + static_cast<int>(i)) * kRowsPerBar;
    int k = 0;
    for (int r = 0; kScratch[r]; ++r)
      if (kScratch[r] == 'x') {
        // Alternates between the second and third notes of the shape, an octave up, restarting
        // each bar. Em9 gives 40 + 12 + 7 = 59, then 62. Over all roots and shapes the pitch stays
        // within 59..78, inside the 55..79 given to the bank.
        const int pitch = h.root + 12 + static_cast<int>(shape[(k++) % 2 == 0 ? 1 : 2]);
        tl.note(row + r, kPluck, s.pluck, pitch, (r % 4 == 2) ? volume : volume - 10);
      }
  }
}

void groove(Timeline& tl, const Sounds& s, int bar, int bars, bool fill_at_end, bool open_hats) {
  const Kit kick = {{'X', {s.kick, 60}}, {'x', {s.kick, 46}}};
  // Some letters carry an effect: S with 0xD2 delays the hit by 2 ticks, and Q repeats it every 3
  // or 2 ticks, which turns single rows of the fill into a roll.
  const Kit snare = {{'S', {s.snare, 54}}, {'g', {s.snare, 18}}, {'d', {s.snare, 20, 60, 'S', 0xD2}},
                     {'r', {s.snare, 30, 60, 'Q', 0x03}}, {'R', {s.snare, 44, 60, 'Q', 0x02}}};
  // The 'c' hat is the open one cut after 4 ticks. It needs a row longer than that, and falls on
  // an even row of 7.
  const Kit hat = {{'h', {s.hat, 22}}, {'H', {s.hat, 32}}, {'o', {s.open_hat, 26}},
                   {'c', {s.open_hat, 26, 60, 'S', 0xC4}}};
  for (int b = 0; b < bars; ++b) {
    const int row = (bar + b) * kRowsPerBar;
    // The fill replaces the snare line of the last bar only; kick and hat keep the pulse going
    // underneath.
    const bool fill = fill_at_end && b == bars - 1;
    write_steps(tl, row, kKick, kick, b % 2 ? "X......x..X....." : "X.........X..x..");
    write_steps(tl, row, kSnare, snare, fill ? "....S..g.rS.rrRR" : (b % 2 ? "....S..g.g..S..d" : "....S..g....S.g."));
    write_steps(tl, row, kHat, hat, open_hats ? "HhhhHhchHhhhHhoh" : "HhhhHhhhHhhhHhhh");
  }
}

PhraseStyle lead_style(int volume) {
  PhraseStyle st;
  st.volume = volume;
  // The callers pass 42 and 44, so accents reach 50 and 52, below the format's limit of 64. A
  // volume above 56 would pass it.
  st.accent = volume + 8;
  st.vibrato_cents = 28;
  st.vibrato_speed = 6;
  st.slide = 0x06;
  st.fade = 0x03;
  return st;
}

// Eight bars of 16 steps, one for each chord of the verse. The notes follow the chords: C#5 in the
// third bar is the third of A13, and D#5 in the last the third of B7. Changing a chord means
// checking its bar here.
const char* kVerseLine =
    ". . B4 D5 E5 - - - . . D5 E5 G5 - E5 . | D5 - B4 - - - A4 B4 . . . . . . . . |"
    ". . C#5 E5 F#5 - - - . . E5 F#5 A5 - F#5 . | E5 - C#5 - - - B4 C#5 . . . . . . . . |"
    ". . G5 A5 B5 - - - A5 . G5 . F#5 . E5 . | F#5 - - - D5 - - - E5 . . . B4 . D5 . |"
    "E5 - - - D5 . B4 . G5 - - - F#5 . E5 . | D#5 - - - - - - - F#5 - - - = = = = |";
// vek2 splits this text after the fourth bar by searching for the opening of the fifth, so a
// change to the start of that bar must be made in the search string too.
const char* kChorusLine =
    "G5! - - - - - B5 - - - A5 - G5 - E5 - | F#5 - - - - - - - D5 - E5 - F#5 - A5 - |"
    "B5! - - - - - C6 - B5 - A5 - G5 - E5 - | F#5 - - - - - - - - - - - E5 - F#5 - |"
    "G5! - - - - - B5 - - - D6 - - - B5 - | A5 - - - - - C#6 - - - B5 - A5 - F#5 - |"
    "G5 - - - - - F#5 - - - E5 - D5 - B4 - | D#5 - - - - - - - - - - - = = = = |";
const char* kBridgeLine =
    "E5 . . A5 . . B5 . C6 - - - B5 . A5 . | F#5 - - - - - E5 . F#5 . A5 . ~B5 - - - |"
    "D6 . . B5 . . A5 . G5 - - - F#5 . G5 . | E5 - - - - - - - D5 . E5 . G5 . B5 . |"
    "C#6 - - - A5 - - - F#5 - - - E5 . F#5 . | D#5 - - - F#5 - - - A5 - - - B5 - .:J02 .:J02 |"
    "G5 - - - - - - - F#5 - - - E5 - - - | E5 - - - - - - - - - - - = = = = |";

}  // namespace

// Makes the instruments first, then writes the sections in playing order onto one timeline and
// turns that into a module. Some parts write to a row that an earlier part also touched, so the
// order of the calls matters.
s3m::Module vek2() {
  Bank bank;
  const Sounds s = make_instruments(bank);

  // Every helper writes one bar per chord, so the length of a list has to fit its section; a
  // longer one would run into the next.
  const std::vector<std::string> verse = {"Em9", "Em9", "A13", "A13", "Em9", "Em9", "Cmaj9", "B7"};
  const std::vector<std::string> chorus = {"Cmaj9", "Bm7", "Am9", "D13", "Gmaj9", "F#m7", "Em9", "B7"};
  const std::vector<std::string> bridge = {"Am9", "D13", "Gmaj9", "Cmaj9", "F#m7", "B7", "Em9", "Em9"};

  // First bar of each section. The distance to the next is the section's length, and 52 bars of 96
  // ticks last about 111 seconds.
  constexpr int kIntro = 0, kVerse1 = 4, kVerse2 = 12, kChorus1 = 20, kBreak = 28, kBridge = 32, kChorus2 = 40,
                kOutro = 48, kBars = 52;
  Timeline tl(kBars);
  tl.global(0, 'T', 112);
  // A speed holds until the next one is set, so each row needs its own. The pattern must stay
  // equal to tick_of_row, or the chopped break no longer lands on the rows.
  for (int r = 0; r < tl.rows(); ++r) tl.global(r, 'A', r % 2 ? 5 : 7);  // swung sixteenths

  // Intro: keys and shaker, the plucks, the bass slides in.
  keys(tl, s, kIntro, {"Em9", "A13", "Em9", "B7"}, false, 54);
  const Kit shake = {{'s', {s.shaker, 18}}, {'S', {s.shaker, 28}}};
  for (int b = kIntro; b < kIntro + 4; ++b) write_steps(tl, b * kRowsPerBar, kHat, shake, "S.s.S.s.S.s.S.ss");
  plucks(tl, s, kIntro + 2, {"Em9", "B7"}, 26);
  write_steps(tl, (kIntro + 2) * kRowsPerBar, kSnare, {{'k', {s.rim, 30}}, {'K', {s.rim, 38, 60, 'S', 0xD2}}},
              "....k......K..k.");
  {
    PhraseStyle bs;
    bs.volume = 46;
    bs.slide = 0x10;
    write_phrase(tl, (kIntro + 3) * kRowsPerBar, kBass, s.bass, "B1 . . . . . . . B1 . B1 . ~E2 - D2 .", bs);
  }
  write_steps(tl, (kIntro + 3) * kRowsPerBar, kSnare, {{'r', {s.snare, 24, 60, 'Q', 0x03}}, {'R', {s.snare, 40, 60, 'Q', 0x02}}},
              "............r.RR");

  // Verse, twice: the second time with the lead and strings.
  groove(tl, s, kVerse1, 16, true, false);
  bass(tl, s, kVerse1, verse, 0);
  bass(tl, s, kVerse2, verse, 1);
  keys(tl, s, kVerse1, verse, false);
  keys(tl, s, kVerse2, verse, false);
  plucks(tl, s, kVerse1, verse, 28);
  write_phrase(tl, kVerse2 * kRowsPerBar, kLead, s.lead, kVerseLine, lead_style(42));
  // These are the last four chords of the verse. The call ends with a silence on the first row of
  // the chorus, so it comes before the one that puts a chord there.
  strings(tl, s, kVerse2 + 4, {"Em9", "Em9", "Cmaj9", "B7"}, 24);

  // Chorus: strings carry the chords, the keys push, open hats.
  groove(tl, s, kChorus1, 8, true, true);
  bass(tl, s, kChorus1, chorus, 2);
  keys(tl, s, kChorus1, chorus, true, 36);
  strings(tl, s, kChorus1, chorus, 32);
  write_phrase(tl, kChorus1 * kRowsPerBar, kLead, s.lead, kChorusLine, lead_style(44));
  // The chorus has no plucks, so their channel is free for the echo. It follows the lead phrase it
  // repeats and stops on the last row of the chorus.
  tl.echo(kLead, kPluck, 3, 0.35, kChorus1 * kRowsPerBar, (kChorus1 + 8) * kRowsPerBar - 1);

  // Break: the bass over our drum break, chopped and re-ordered.
  {
    // The first bar plays the break straight through with a single note; the later ones re-order
    // it more and more. No groove is written here, which leaves the snare channel to the break.
    chop(tl, s, kBreak, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, kSnare);
    chop(tl, s, kBreak + 1, {0, 1, 2, 3, 0, 1, 2, 3, 8, 9, 10, 11, 12, 13, 12, 13}, kSnare);
    chop(tl, s, kBreak + 2, {0, 1, 2, 3, 4, 5, 6, 7, 4, 5, 6, 7, 4, 5, 14, 15}, kSnare);
    // The closing 12s start the same slice on four rows in a row, a stutter that leads into the
    // bridge.
    chop(tl, s, kBreak + 3, {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 12, 13, 12, 12, 12, 12}, kSnare);
    for (int b = kBreak; b < kBreak + 4; ++b) write_steps(tl, b * kRowsPerBar, kHat, shake, "s.s.S.s.s.s.S.s.");
    PhraseStyle bs;
    bs.volume = 50;
    bs.accent = 58;
    bs.ghost = 24;
    bs.slide = 0x0C;
    write_phrase(tl, kBreak * kRowsPerBar, kBass, s.bass,
                 "E2! . E2? G2 . E2 . A2 . E3 . D3 . B2 . G2 | A2! . A2? C#3 . A2 . E3 . G3 . E3 . ~F#3 - - |"
                 "E2! . E2? G2 . E2 . B2 . D3 . E3 . G3 . ~A3 - | B2! - - - A2 . G2 . F#2 . E2 . D#2 . ~B1 - ",
                 bs);
    // Bends the bass downwards over the last three rows before the bridge.
    for (int r = 0; r < 3; ++r) tl.effect((kBreak + 4) * kRowsPerBar - 3 + r, kBass, 'E', 0x08);
    keys(tl, s, kBreak + 2, {"Em9", "B7"}, false, 30);
  }

  // Bridge: the lead with its echo, keys comping, the second bass variant.
  groove(tl, s, kBridge, 8, true, false);
  bass(tl, s, kBridge, bridge, 1);
  keys(tl, s, kBridge, bridge, false);
  write_phrase(tl, kBridge * kRowsPerBar, kLead, s.lead, kBridgeLine, lead_style(42));
  // Here the strings rest while the plucks return in the second half, so the echo goes to the pad
  // channel instead.
  tl.echo(kLead, kPad, 3, 0.4, kBridge * kRowsPerBar, (kBridge + 8) * kRowsPerBar - 1);
  plucks(tl, s, kBridge + 4, {"F#m7", "B7", "Em9", "Em9"}, 24);

  // Chorus again, the lead an octave up in its second half.
  groove(tl, s, kChorus2, 8, true, true);
  bass(tl, s, kChorus2, chorus, 0);
  keys(tl, s, kChorus2, chorus, true, 36);
  strings(tl, s, kChorus2, chorus, 32);
  {
    std::string line = kChorusLine;
    // The search text runs as far as D6 because the first bar also opens with G5 and B5 but goes
    // on to A5. If it were not found, substr would return the whole line, and the phrase for bar 4
    // would be written over its second half.
    const size_t half = line.find("G5! - - - - - B5 - - - D6");
    write_phrase(tl, kChorus2 * kRowsPerBar, kLead, s.lead, line.substr(0, half), lead_style(44));
    write_phrase(tl, (kChorus2 + 4) * kRowsPerBar, kLead, s.lead,
                 "G5! - - - - - B5 - - - D6 - - - ~E6 - | A5 - - - - - C#6 - - - E6 - D6 - C#6 - |"
                 "B5 - - - - - A5 - - - G5 - F#5 - E5 - | D#5 - - - - - F#5 - - - - - = = = = |",
                 lead_style(44));
  }
  tl.echo(kLead, kPluck, 3, 0.35, kChorus2 * kRowsPerBar, (kChorus2 + 8) * kRowsPerBar - 1);

  // Outro: keys and strings on Em9, the beat thins out, everything fades.
  keys(tl, s, kOutro, {"Em9", "A13", "Em9", "Em9"}, false, 34);
  strings(tl, s, kOutro, {"Em9", "A13", "Em9", "Em9"}, 28);
  // The riff stops after two bars, and single low notes take over for the last two.
  bass(tl, s, kOutro, {"Em9", "A13"}, 0);
  {
    PhraseStyle bs;
    bs.volume = 44;
    write_phrase(tl, (kOutro + 2) * kRowsPerBar, kBass, s.bass, "E2 . . . . . . . . . . . . . . . | E1 . . . . . . . . . . . . . . .", bs);
  }
  for (int b = kOutro; b < kOutro + 3; ++b) write_steps(tl, b * kRowsPerBar, kHat, shake, "S.s.S.s.S.s.S.s.");
  write_steps(tl, kOutro * kRowsPerBar, kKick, {{'X', {s.kick, 52}}}, "X.........X.....");
  write_steps(tl, (kOutro + 1) * kRowsPerBar, kKick, {{'X', {s.kick, 44}}}, "X.........X.....");

  tl.set_channel_gain(kLead, 0.8);
  tl.set_channel_gain(kKeys, 1.2);
  // The speed and tempo given here repeat those of row 0.
  return tl.build("vek2", 7, 112, bank.samples(), 0.68);
}

}  // namespace music
