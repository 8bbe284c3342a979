// "kumbro": an unhurried groove in F major at 92 beats a minute, the
// launcher's background music. Warm pad chords, a round sub bass, plucked
// arpeggios and a bell melody with its echo; a breakdown in the middle.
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

// Eight values for the grid's eight columns, so no channel is left over and a ninth would make
// Timeline::at throw. Instruments share columns: the hat plays on kShaker and the marimba on
// kBell, so each cuts the other off.
enum Channel { kKick, kRim, kShaker, kBass, kPad, kBell, kPluck, kEcho };

// `quality` must equal what follows the root in a chord name. `notes` needs five entries, because
// arpeggio indexes it from 0 to 4.
struct Shape {
  const char* quality;
  std::vector<double> notes;  // voicing above the root
};
// The position of a shape here is also its position in Sounds::pads. On the root 41, maj9 gives
// the pitches 41, 48, 52, 55 and 57.
const std::vector<Shape> kShapes = {
    {"maj9", {0, 7, 11, 14, 16}}, {"m7", {0, 7, 10, 15, 19}}, {"m9", {0, 7, 10, 15, 26}},
    {"6", {0, 7, 9, 16, 19}},     {"sus4", {0, 7, 10, 14, 17}},
};

struct Sounds {
  Instrument kick, rim, shaker, hat, bass, bell, pluck, marimba;
  std::vector<Instrument> pads;
};

// Makes every sound in the one bank whose samples kumbro later hands to build, where instrument
// number n is read as samples[n - 1]. Score and module must therefore use the same bank.
Sounds make_instruments(Bank& bank) {
  Sounds s;
  s.kick = bank.hit("soft kick", 22050, [](double rate) {
    synth::KickRecipe k;
    k.start_hz = 120;
    k.end_hz = 50;
    k.pitch_time_s = 0.04;
    k.length_s = 0.4;
    k.decay_s = 0.42;
    k.drive = 0.5;
    k.click = 0.15;
    return synth::kick(k, rate);
  }, 56);
  s.rim = bank.hit("rim", 22050, [](double rate) {
    synth::BlockRecipe k;
    k.hz = 1650;
    k.second_hz = 480;
    k.decay_s = 0.05;
    k.noise = 0.2;
    return synth::block(k, rate);
  }, 34);
  s.shaker = bank.hit("shaker", 44100, [](double rate) {
    synth::ShakerRecipe k;
    k.rise_s = 0.018;
    k.decay_s = 0.1;
    k.length_s = 0.11;
    k.centre_hz = 5600;
    return synth::shaker(k, rate);
  }, 22);
  s.hat = bank.hit("soft hat", 44100, [](double rate) {
    synth::HatRecipe k;
    k.decay_s = 0.12;
    k.length_s = 0.12;
    k.metal = 0.3;
    k.low_cut_hz = 6000;
    return synth::hat(k, rate);
  }, 18);

  synth::ToneRecipe bass;
  bass.oscillators = {{synth::Wave::kSine, 0, 0, 1.0}, {synth::Wave::kTriangle, 0, 0, 0.35}, {synth::Wave::kSine, 12, 0, 0.12}};
  bass.loop = true;
  bass.attack_s = 0.2;
  bass.loop_s = 0.6;
  bass.rise_s = 0.008;
  bass.sustain = 0.8;
  bass.cutoff_start_hz = 1400;
  bass.cutoff_end_hz = 700;
  bass.drive = 0.3;
  // The score asks this bass for pitches from 17 (F1) up to 40 at most, the highest root 28 plus
  // an octave, so all of them fall between 17 and 41.
  s.bass = bank.tone("sub bass", 17, 41, 29, bass, 54);

  s.bell = bank.pitched("bell", 60, 84, 72, false, 1.9, [](double rate, double hz) {
    synth::FmRecipe f;
    f.pitch_hz = hz;
    f.ratio = 3.5;
    f.index = 2.2;
    f.index_decay_s = 0.9;
    f.decay_s = 3.2;
    f.length_s = 1.9;
    f.detune_cents = 4;
    return synth::Tone{synth::fm_tone(f, rate), 0};
  }, 38);
  s.marimba = bank.pitched("marimba", 55, 79, 67, false, 0.6, [](double rate, double hz) {
    synth::FmRecipe f;
    f.pitch_hz = hz;
    f.ratio = 4.0;
    f.index = 1.4;
    f.index_decay_s = 0.08;
    f.decay_s = 0.7;
    f.length_s = 0.6;
    return synth::Tone{synth::fm_tone(f, rate), 0};
  }, 36);
  s.pluck = bank.pitched("pluck", 53, 79, 65, false, 1.0, [](double rate, double hz) {
    synth::PluckRecipe p;
    p.pitch_hz = hz;
    p.length_s = 1.0;
    p.brightness = 0.45;
    p.damping = 0.995;
    return synth::Tone{synth::pluck(p, rate), 0};
  }, 30);

  // Each pad sample holds a whole chord, so a chord costs one note on one channel. The pads must
  // be pushed in the order of kShapes, since harmony returns an index that serves both lists. The
  // recipe is declared inside the loop so that oscillators do not pile up from one shape to the
  // next.
  for (const Shape& shape : kShapes) {
    synth::ToneRecipe pad;
    for (double n : shape.notes) {
      pad.oscillators.push_back({synth::Wave::kSaw, n, -7, 0.4, true});
      pad.oscillators.push_back({synth::Wave::kTriangle, n, 6, 0.7, true});
    }
    pad.loop = true;
    pad.attack_s = 0.6;
    pad.loop_s = 1.4;
    pad.rise_s = 0.55;
    pad.sustain = 1.0;
    pad.cutoff_start_hz = 900;
    pad.cutoff_end_hz = 1500;
    pad.resonance = 0.8;
    s.pads.push_back(bank.tone(std::string("pad ") + shape.quality, 41, 52, 46, pad, 34));
  }
  return s;
}

struct Harmony {
  int root;  // F3..E4 (41..52)
  size_t shape;
  int bass;  // F1..E2 (17..28)
  std::vector<double> tones;
};

// Splits a chord name into root and quality and looks the quality up by exact match, so a chord
// without a voicing in kShapes throws instead of playing something near it. The searches below
// need c.root to be a pitch class from 0 to 11, or they would not end.
Harmony harmony(const std::string& name) {
  const Chord c = parse_chord(name);
  // The root takes two characters if a sharp or flat follows the letter, otherwise one: "Bbmaj9"
  // leaves "maj9" and "Am7" leaves "m7".
  const std::string quality = name.substr(name.size() > 1 && (name[1] == '#' || name[1] == 'b') ? 2 : 1);
  for (size_t i = 0; i < kShapes.size(); ++i)
    if (quality == kShapes[i].quality) {
      // Takes the lowest pitch from 41 up with the right pitch class. For D (2) the search runs
      // from 41 to 50, and the bass below from 17 to 26; F stays at 41 and 17.
      int root = 41;
      while (root % 12 != c.root) ++root;
      int bass = 17;
      while (bass % 12 != c.root) ++bass;
      return {root, i, bass, kShapes[i].notes};
    }
  throw std::invalid_argument("kumbro: no voicing for " + name);
}

// Pads, one chord a bar, tied over repeated chords; fade out at the end.
void pads(Timeline& tl, const Sounds& s, int bar, const std::vector<std::string>& chords, int volume, bool fade_end) {
  for (size_t i = 0; i < chords.size(); ++i) {
    // A repeated chord is not struck again; the looped pad just rings on. The comparison stays
    // within this call, so the first chord of a section is struck even if the last section ended
    // on it. The first progression thus gives five notes in eight bars.
    if (i > 0 && chords[i] == chords[i - 1]) continue;
    const Harmony h = harmony(chords[i]);
    tl.note((bar + static_cast<int>(i)) * kRowsPerBar, kPad, s.pads[h.shape], h.root, volume);
  }
  if (fade_end) {
    const int end = (bar + static_cast<int>(chords.size())) * kRowsPerBar;
    // At speed 6 the slide acts on five ticks a row, 2 steps each, so twelve rows take off up to
    // 120, more than the full volume of 64.
    for (int r = end - 12; r < end; ++r) tl.effect(r, kPad, 'D', 0x02);
    // In the outro `end` is row 704, one past the last, which silence wraps to row 0. The intro's
    // pad note already stands there, so it is left as it is.
    tl.silence(end, kPad);
  }
}

// Round bass: root on one, a pickup to the fifth or octave, a slide back.
void bass(Timeline& tl, const Sounds& s, int bar, const std::vector<std::string>& chords, bool busy) {
  for (size_t i = 0; i < chords.size(); ++i) {
    const Harmony h = harmony(chords[i]);
    const int row = (bar + static_cast<int>(i)) * kRowsPerBar;
    // Each bar starts on the root. On D (26) the fifth is 33 and the octave 38; the busy line
    // visits both, the plain one only the fifth before returning to the root.
    tl.note(row, kBass, s.bass, h.bass, 54);
    if (busy) {
      tl.note(row + 6, kBass, s.bass, h.bass + 12, 40);
      tl.note(row + 10, kBass, s.bass, h.bass + 7, 44);
      tl.note(row + 14, kBass, s.bass, h.bass + 12, 36);
    } else {
      tl.note(row + 10, kBass, s.bass, h.bass + 7, 42);
      tl.note(row + 14, kBass, s.bass, h.bass, 40);
    }
  }
}

// Plucked arpeggio through two octaves of the chord.
void arpeggio(Timeline& tl, const Sounds& s, int bar, const std::vector<std::string>& chords, int volume, bool sixteenths) {
  // Indexes into the five chord tones, so the values must stay within 0 to 4.
  static const int kOrder[16] = {0, 1, 2, 3, 4, 3, 2, 1, 0, 2, 4, 3, 1, 2, 3, 4};
  for (size_t i = 0; i < chords.size(); ++i) {
    const Harmony h = harmony(chords[i]);
    const int row = (bar + static_cast<int>(i)) * kRowsPerBar;
    for (int r = 0; r < 16; r += sixteenths ? 1 : 2) {
      // Each bar starts three entries further on, so a repeated chord does not repeat its figure.
      // In eighths the first bar reads 0 2 4 2 0 4 1 3 and the second 3 3 1 2 3 2 4 1.
      const int idx = kOrder[(r + static_cast<int>(i) * 3) % 16];
      // An octave above the pad's root: the top tone of Fmaj9 is 41 + 12 + 16 = 69, which is A5.
      const int pitch = h.root + 12 + static_cast<int>(h.tones[idx]);
      // Beats are loudest, the other eighths 6 lower and the sixteenths between them 12 lower: 20
      // gives 20, 14 and 8. Keep `volume` at 12 or more for sixteenths, as Timeline::note takes a
      // negative volume to mean the instrument's default.
      const int v = r % 4 == 0 ? volume : (r % 2 == 0 ? volume - 6 : volume - 12);
      tl.note(row + r, kPluck, s.pluck, pitch, v);
    }
  }
}

// Writes kick, rim and shaker lines for `bars` bars. `full` alternates two kick bars and adds the
// hat; every fourth bar, counted from the section's start, gets a fill.
void groove(Timeline& tl, const Sounds& s, int bar, int bars, bool full) {
  const Kit kick = {{'X', {s.kick, 56}}, {'x', {s.kick, 40}}};
  // SD3 delays the stroke by three ticks, half a row at speed 6, which makes it drag behind the
  // beat.
  const Kit rim = {{'k', {s.rim, 34}}, {'g', {s.rim, 16}}, {'d', {s.rim, 22, 60, 'S', 0xD3}}};
  // Q03 strikes again every three ticks, so at speed 6 'r' sounds twice within its row.
  const Kit shake = {{'s', {s.shaker, 16}}, {'S', {s.shaker, 24}}, {'h', {s.hat, 18}},
                     {'r', {s.shaker, 18, 60, 'Q', 0x03}}};
  for (int b = 0; b < bars; ++b) {
    const int row = (bar + b) * kRowsPerBar;
    write_steps(tl, row, kKick, kick, full ? (b % 2 ? "X.....x...X....." : "X.........X..x..") : "X.........X.....");
    write_steps(tl, row, kRim, rim, b % 4 == 3 ? "....k..g.d..k.gg" : "....k..g.d..k...");
    write_steps(tl, row, kShaker, shake, full ? (b % 4 == 3 ? "s.S.s.S.s.S.r.S." : "s.S.h.S.s.S.h.S.") : "s.S.s.S.s.S.s.S.");
  }
}

// Accent and ghost follow the given volume: 30 gives 36 and 16. Below 14 the ghost would turn
// negative, which Timeline::note reads as the instrument's default.
PhraseStyle bell_style(int volume) {
  PhraseStyle st;
  st.volume = volume;
  st.accent = volume + 6;
  st.ghost = volume - 14;
  st.vibrato_cents = 12;
  st.vibrato_speed = 3;
  return st;
}

// Eight bars of sixteen tokens, 128 rows, to fill a section. Nothing checks the bar lengths: one
// token too few shifts all that follows. The bar line closing each literal also keeps the joined
// strings from running two tokens together.
const char* kMelodyA =
    "A5 . . . C6 . . . E6 . . . D6 . C6 . | A5 . . . . . . . G5 . . . . . . . |"
    "E5 . . . G5 . . . C6 . . . B5 . A5 . | G5 . . . . . . . E5 . . . . . . . |"
    "F5 . . . A5 . . . D6 . . . C6 . A5 . | F6 . . . E6 . . . D6 . . . C6 . . . |"
    "D6 . . . C6 . . . A5 . . . F5 . . . | G5 . . . . . . . . . . . . . . . |";
// Climbs to A6, which is 6 * 12 + 9 = 81 and still below the 84 given for the bell.
const char* kMelodyA2 =
    "C6 . . . A5 . . . E6 . . . F6 . E6 . | C6 . . . . . A5 . G5 . . . A5 . C6 . |"
    "E6 . . . D6 . . . C6 . . . G6 . E6 . | D6 . . . . . C6 . A5 . . . G5 . . . |"
    "A5 . . . C6 . . . F6 . . . E6 . D6 . | A6 . . . G6 . . . F6 . . . E6 . . . |"
    "D6 . . . E6 . . . F6 . . . A6 . . . | G6 . . . . . . . . . . . . . . . |";
const char* kMelodyB =
    "F6 . . . . . D6 . . . A5 . . . C6 . | E6 . . . . . C6 . . . A5 . . . G5 . |"
    "F5 . . . G5 . . . A5 . . . Bb5 . . . | C6 . . . . . . . . . . . . . . . |"
    "A5 . . . . . F5 . . . A5 . . . C6 . | D6 . . . . . C6 . . . A5 . . . F5 . |"
    "G5 . . . Bb5 . . . D6 . . . C6 . . . | C6 . . . . . . . Bb5 . . . G5 . . . |";

}  // namespace

// Builds the song section by section on one timeline. Within a section the kBell phrase must be
// written before the echo call, because echo copies what the grid holds at that moment. Channel
// gains and build come last.
s3m::Module kumbro() {
  Bank bank;
  const Sounds s = make_instruments(bank);

  const std::vector<std::string> prog_a = {"Fmaj9", "Fmaj9", "Am7", "Am7", "Dm9", "Dm9", "Bbmaj9", "C6"};
  const std::vector<std::string> prog_b = {"Bbmaj9", "Am7", "Gm9", "C6", "Fmaj9", "Dm9", "Gm9", "Csus4"};

  // Section starts in bars. All are multiples of four, so each section begins on a pattern
  // boundary; 44 bars make 704 rows, or eleven patterns.
  constexpr int kIntro = 0, kA1 = 4, kA2 = 12, kB = 20, kDown = 28, kA3 = 32, kOutro = 40, kBars = 44;
  Timeline tl(kBars);
  tl.global(0, 'A', 6);
  // A tick lasts 2.5 / tempo seconds. Six ticks a row and four rows a beat make 24 * 2.5 / 92 = 60
  // / 92 seconds, so the tempo number is also the beats per minute.
  tl.global(0, 'T', 92);

  // Intro: the pad swells in under the bell and a slow pluck.
  pads(tl, s, kIntro, {"Fmaj9"}, 14, false);
  // Rows 1, 7, 13 and 19 each add five steps, 20 in all. Build scales only volumes, not effect
  // parameters: the starting 14 becomes 7, but the slides keep their size.
  for (int r = 1; r < 20; r += 6) tl.effect(r, kPad, 'D', 0x10);  // +1 a tick on every sixth row
  pads(tl, s, kIntro + 2, {"Bbmaj9", "C6"}, 30, false);
  write_phrase(tl, kIntro * kRowsPerBar + 8, kBell, s.bell,
               "C6 . . . . . . . A5 . . . . . . . | D6 . . . . . . . . . . . . . . . | E6 . . . . . . . G5 . . . . . . .",
               bell_style(30));
  tl.echo(kBell, kEcho, 3, 0.4, kIntro * kRowsPerBar, kA1 * kRowsPerBar - 1);
  arpeggio(tl, s, kIntro + 2, {"Bbmaj9", "C6"}, 20, false);
  write_steps(tl, (kIntro + 3) * kRowsPerBar, kShaker, {{'s', {s.shaker, 14}}, {'S', {s.shaker, 20}}}, "........s.S.s.S.");

  // A: the groove and the bass; the plucks in eighths.
  groove(tl, s, kA1, 8, false);
  bass(tl, s, kA1, prog_a, false);
  pads(tl, s, kA1, prog_a, 30, false);
  arpeggio(tl, s, kA1, prog_a, 26, false);
  {
    // In its second half the marimba answers, softly.
    PhraseStyle st = bell_style(30);
    st.vibrato_cents = 0;
    write_phrase(tl, (kA1 + 4) * kRowsPerBar, kBell, s.marimba,
                 ". . . . A5 . . . C6 . D6 . . . . . | F6 . . . E6 . . . D6 . . . . . . . |"
                 ". . . . D6 . . . C6 . Bb5 . . . . . | G5 . . . . . . . E5 . . . G5 . . . |",
                 st);
    // Stopping four rows early puts the closing silence, last row + 3 + 1, exactly on the first
    // row of the next section.
    tl.echo(kBell, kEcho, 3, 0.35, (kA1 + 4) * kRowsPerBar, kA2 * kRowsPerBar - 4);
  }

  // A again with the bell melody and its echo.
  groove(tl, s, kA2, 8, true);
  bass(tl, s, kA2, prog_a, true);
  pads(tl, s, kA2, prog_a, 28, false);
  arpeggio(tl, s, kA2, prog_a, 22, false);
  write_phrase(tl, kA2 * kRowsPerBar, kBell, s.bell, kMelodyA, bell_style(36));
  // The silence after this echo falls three rows into the next section, on the very row where that
  // section's first echo note lands; the later echo call puts its own volume over it.
  tl.echo(kBell, kEcho, 3, 0.4, kA2 * kRowsPerBar, kB * kRowsPerBar - 1);

  // B: new chords, the second melody on the marimba, sixteenth plucks.
  groove(tl, s, kB, 8, true);
  bass(tl, s, kB, prog_b, true);
  pads(tl, s, kB, prog_b, 28, false);
  arpeggio(tl, s, kB, prog_b, 20, true);
  {
    PhraseStyle st = bell_style(40);
    st.vibrato = 0;
    write_phrase(tl, kB * kRowsPerBar, kBell, s.marimba, kMelodyB, st);
  }
  tl.echo(kBell, kEcho, 3, 0.35, kB * kRowsPerBar, kDown * kRowsPerBar - 1);

  // Breakdown: pad and plucks, the bass holds and slides, shaker roll back in.
  pads(tl, s, kDown, {"Dm9", "Dm9", "Bbmaj9", "Csus4"}, 32, false);
  arpeggio(tl, s, kDown, {"Dm9", "Dm9", "Bbmaj9", "Csus4"}, 24, false);
  {
    PhraseStyle bs;
    bs.volume = 44;
    bs.slide = 0x08;
    // The holds after each ~ note keep the slide going, so A1 and D2 are reached without a new
    // attack. The four fades at the end take off up to 20 a row, enough to empty the channel
    // before the groove returns.
    write_phrase(tl, kDown * kRowsPerBar, kBass, s.bass,
                 "D2 . . . . . . . . . . . . . . . | . . . . . . . . ~A1 - - - ~D2 - - - |"
                 "Bb1 . . . . . . . . . . . . . . . | C2 . . . . . . . . . . . = = = = |",
                 bs);
  }
  // 'R' strikes every two ticks, three times a row, against twice for 'r', so the roll thickens on
  // the last beat.
  write_steps(tl, (kDown + 3) * kRowsPerBar, kShaker, {{'r', {s.shaker, 14, 60, 'Q', 0x03}}, {'R', {s.shaker, 24, 60, 'Q', 0x02}}},
              "r...r...r.r.RRRR");
  write_steps(tl, (kDown + 3) * kRowsPerBar, kKick, {{'x', {s.kick, 30}}}, "............x.x.");

  // A once more: melody variation up high, everything in.
  groove(tl, s, kA3, 8, true);
  bass(tl, s, kA3, prog_a, true);
  pads(tl, s, kA3, prog_a, 28, false);
  arpeggio(tl, s, kA3, prog_a, 22, true);
  write_phrase(tl, kA3 * kRowsPerBar, kBell, s.bell, kMelodyA2, bell_style(36));
  tl.echo(kBell, kEcho, 3, 0.4, kA3 * kRowsPerBar, kOutro * kRowsPerBar - 1);

  // Outro: pad, bell and plucks fade; the bass lets go.
  pads(tl, s, kOutro, {"Fmaj9", "Fmaj9", "Bbmaj9", "Fmaj9"}, 28, true);
  arpeggio(tl, s, kOutro, {"Fmaj9", "Fmaj9", "Bbmaj9", "Fmaj9"}, 18, false);
  write_phrase(tl, kOutro * kRowsPerBar, kBell, s.bell,
               "A5 . . . . . . . C6 . . . . . . . | F5 . . . . . . . . . . . . . . . |"
               "D6 . . . . . . . . . . . C6 . . . | A5 . . . . . . . . . . . . . . . |",
               bell_style(30));
  // The closing silence falls on row 704 and wraps to row 0, so no echo rings on when the song
  // starts over.
  tl.echo(kBell, kEcho, 3, 0.4, kOutro * kRowsPerBar, kBars * kRowsPerBar - 4);
  {
    PhraseStyle bs;
    bs.volume = 46;
    bs.fade = 0x02;
    // The looped bass would sound on into the repeat, where the intro has no bass note to replace
    // it, hence the long fade in the last bar.
    write_phrase(tl, kOutro * kRowsPerBar, kBass, s.bass,
                 "F1 . . . . . . . . . . . C2 . . . | F1 . . . . . . . . . . . . . . . |"
                 "Bb1 . . . . . . . . . . . . . . . | F1 . . . = = = = = = = = = = = = |",
                 bs);
  }
  write_steps(tl, kOutro * kRowsPerBar, kKick, {{'X', {s.kick, 44}}}, "X.........X..... X.........X.....");
  write_steps(tl, kOutro * kRowsPerBar, kShaker, {{'s', {s.shaker, 14}}, {'S', {s.shaker, 20}}},
              "s.S.s.S.s.S.s.S. s.S.s.S.s.S.s.S. s.S.s.S.s.S.s...");

  // The gains multiply with the level given to build: a bass note of 54 becomes 54 * 0.47 * 0.5,
  // rounded to 13. The echo's gain comes on top of the factor already applied by echo.
  tl.set_channel_gain(kBass, 0.5);
  tl.set_channel_gain(kRim, 1.5);
  tl.set_channel_gain(kShaker, 1.3);
  tl.set_channel_gain(kPluck, 1.7);
  tl.set_channel_gain(kEcho, 1.2);
  return tl.build("kumbro", 6, 92, bank.samples(), 0.47);
}

}  // namespace music
