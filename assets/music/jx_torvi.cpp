// "jx_torvi": driving electro in A minor, 140 beats a minute, for the first
// demo program. Filtered intro, two main sections around a half-lit break
// with a snare-roll build, a chip solo over the bass, and an outro that
// slows down into the loop.
#include <string>
#include <vector>

#include "music/bank.h"
#include "music/chords.h"
#include "music/phrase.h"
#include "music/songs.h"
#include "music/timeline.h"
#include "synth/drums.h"
#include "synth/tone.h"

namespace music {
namespace {

// Two channels are shared. kFx takes crashes, riser and toms on separate rows, and kArp takes the
// chip arpeggio in some sections and the lead's echo in others, so a new part on either must avoid
// the bars already in use.
enum Channel { kKick, kSnare, kHat, kBass, kLead, kArp, kPad, kFx };

struct Sounds {
  Instrument kick, snare, clap, hat, open_hat, crash, tom, riser, bass, bass_long, lead, chip, pad_minor, pad_major;
};

// The order of the bank calls fixes the sample numbers inside the handles, so the Sounds returned
// here belong with this bank's sample list and no other.
Sounds make_instruments(Bank& bank) {
  Sounds k;
  k.kick = bank.hit("kick", 22050, [](double rate) {
    synth::KickRecipe s;
    s.start_hz = 210;
    s.end_hz = 47;
    s.pitch_time_s = 0.05;
    s.length_s = 0.42;
    s.drive = 2.2;
    s.decay_s = 0.45;
    return synth::kick(s, rate);
  });
  k.snare = bank.hit("snare", 22050, [](double rate) {
    synth::SnareRecipe s;
    s.body_hz = 190;
    s.noise_decay_s = 0.22;
    s.drive = 1.0;
    return synth::snare(s, rate);
  }, 56);
  k.clap = bank.hit("clap", 22050, [](double rate) { return synth::clap({}, rate); }, 56);
  k.hat = bank.hit("closed hat", 44100, [](double rate) {
    synth::HatRecipe s;
    s.decay_s = 0.05;
    s.length_s = 0.07;
    return synth::hat(s, rate);
  }, 34);
  k.open_hat = bank.hit("open hat", 44100, [](double rate) {
    synth::HatRecipe s;
    s.decay_s = 0.35;
    s.length_s = 0.32;
    s.seed = 43;
    return synth::hat(s, rate);
  }, 30);
  k.crash = bank.hit("crash", 44100, [](double rate) { return synth::cymbal({}, rate); }, 40);
  k.tom = bank.hit("tom", 22050, [](double rate) { return synth::tom({}, rate); }, 50);
  k.riser = bank.hit("riser", 22050, [](double rate) {
    synth::SweepRecipe s;
    s.length_s = 2.2;
    s.from_hz = 250;
    s.to_hz = 7000;
    return synth::noise_sweep(s, rate);
  }, 40);

  synth::ToneRecipe bass;
  bass.oscillators = {{synth::Wave::kSaw, 0, -6, 1.0}, {synth::Wave::kSaw, 0, 6, 0.8}, {synth::Wave::kSquare, -12, 0, 0.35}};
  bass.length_s = 0.5;
  bass.decay_s = 0.9;
  bass.cutoff_start_hz = 3200;
  bass.cutoff_end_hz = 380;
  bass.cutoff_time_s = 0.22;
  bass.resonance = 2.4;
  bass.drive = 0.8;
  // The range must cover what drive_bass writes: its roots run from 21 (A) to 31 (G), and the
  // octave above G is 43, the top given here.
  k.bass = bank.tone("bass", 16, 43, 33, bass, 50);

  // Starts as a copy, so oscillators, drive and the opening cutoff follow the short bass. It loops
  // because held notes and slides outlast the 0.5 s one-shot.
  synth::ToneRecipe long_bass = bass;
  long_bass.loop = true;
  long_bass.attack_s = 0.35;
  long_bass.loop_s = 0.6;
  long_bass.sustain = 0.8;
  long_bass.cutoff_end_hz = 600;
  long_bass.resonance = 1.4;
  k.bass_long = bank.tone("bass long", 16, 43, 33, long_bass, 50);

  synth::ToneRecipe lead;
  lead.oscillators = {{synth::Wave::kSaw, 0, -9, 1.0}, {synth::Wave::kSaw, 0, 9, 1.0}, {synth::Wave::kPulse25, 12, 0, 0.25}};
  lead.loop = true;
  lead.attack_s = 0.25;
  lead.loop_s = 0.5;
  lead.sustain = 0.75;
  lead.cutoff_start_hz = 9000;
  lead.cutoff_end_hz = 4200;
  lead.resonance = 1.2;
  lead.drive = 0.4;
  k.lead = bank.tone("lead", 52, 79, 64, lead, 44);

  synth::ToneRecipe chip;
  chip.oscillators = {{synth::Wave::kPulse25, 0, 0, 1.0}};
  chip.loop = true;
  chip.attack_s = 0.08;
  chip.loop_s = 0.25;
  chip.sustain = 0.55;
  chip.cutoff_start_hz = 8000;
  chip.cutoff_end_hz = 3500;
  k.chip = bank.tone("chip", 52, 81, 64, chip, 30);

  // Each chord note gets three saws, slightly flat, in tune and slightly sharp, so a four-note
  // voicing makes twelve oscillators. The whole chord is baked into one sample and a single
  // channel can play it.
  auto pad = [](std::vector<double> chord) {
    synth::ToneRecipe p;
    for (double semis : chord) {
      p.oscillators.push_back({synth::Wave::kSaw, semis, -11, 0.6, true});
      p.oscillators.push_back({synth::Wave::kSaw, semis, 0, 0.6, true});
      p.oscillators.push_back({synth::Wave::kSaw, semis, 12, 0.6, true});
    }
    p.loop = true;
    p.attack_s = 0.45;
    p.loop_s = 1.2;
    p.rise_s = 0.3;
    p.sustain = 0.9;
    p.cutoff_start_hz = 1200;
    p.cutoff_end_hz = 2400;
    p.resonance = 0.9;
    return p;
  };
  // Open voicings: root, fifth, third above the octave, fifth above that.
  k.pad_minor = bank.tone("pad minor", 40, 52, 45, pad({0, 7, 15, 19}), 40);
  // Differs from the minor pad in the third alone, 16 semitones instead of 15. Roots found from 40
  // upwards lie between 40 and 51, inside the range of both pads.
  k.pad_major = bank.tone("pad major", 40, 52, 45, pad({0, 7, 16, 19}), 40);
  return k;
}

// Looks at the second character alone, which suits chords with a natural root and a plain or m
// quality, as in this song's progressions.
bool is_minor(const std::string& chord) { return chord.size() > 1 && chord[1] == 'm'; }

// Finds the lowest pitch at or above low that has the chord's root. For "Am" from 40 the root
// class is 9 and 40 % 12 is 4, so the result is 45. The root class is below 12, so the search
// takes at most 11 steps.
int root_pitch(const std::string& chord, int low) {
  const Chord c = parse_chord(chord);
  int p = low;
  while (p % 12 != c.root) ++p;
  return p;
}

// Pads: one chord per bar, fading in when `swell`.
void pads(Timeline& tl, const Sounds& k, int bar, const std::vector<std::string>& chords, int volume, bool swell = false) {
  for (size_t i = 0; i < chords.size(); ++i) {
    const int row = (bar + static_cast<int>(i)) * kRowsPerBar;
    const Instrument& ins = is_minor(chords[i]) ? k.pad_minor : k.pad_major;
    tl.note(row, kPad, ins, root_pitch(chords[i], 40), swell && i == 0 ? 8 : volume);
    // The first chord starts at volume 8 and is slid up on rows 1, 3, 5, 7, 9 and 11. At speed 6 a
    // slide acts on five ticks a row, so it gains about 30 and ends near the 36 that the intro
    // asks for.
    if (swell && i == 0)
      for (int r = 1; r < 12; r += 2) tl.effect(row + r, kPad, 'D', 0x10);  // +1 a tick, every other row
  }
}

// Chip arpeggio: an eighth-note pulse per row pair, arpeggiating the chord.
void arps(Timeline& tl, const Sounds& k, int bar, const std::vector<std::string>& chords, int volume, bool sixteenths) {
  for (size_t i = 0; i < chords.size(); ++i) {
    const int base = (bar + static_cast<int>(i)) * kRowsPerBar;
    // Searching from 57 gives roots of 57 to 68; with the octave jump the top is 80, within the
    // chip's range of 52 to 81.
    const int root = root_pitch(chords[i], 57);
    // The two digits are the semitones the J effect adds in turn: 3 and 7 for a minor chord, 4 and
    // 7 for a major one.
    const uint8_t arp = is_minor(chords[i]) ? 0x37 : 0x47;
    for (int r = 0; r < 16; r += sixteenths ? 1 : 2) {
      // True at rows 6 and 14, which both the eighth and the sixteenth pulse visit, so the octave
      // jump falls in the same place in either mode.
      const int octave = (r / 4) % 2 == 1 && (r % 4) == 2 ? 12 : 0;
      const int v = (r % 4 == 0) ? volume : volume * 3 / 4;
      tl.note(base + r, kArp, k.chip, root + octave, v);
      tl.effect(base + r, kArp, 'J', arp);
    }
  }
  // The chip sample loops, so its last note would ring on into the next section without this stop
  // on the row after the final bar.
  tl.silence((bar + static_cast<int>(chords.size())) * kRowsPerBar, kArp);
}

// Driving bass: root on the beat, octave gallop between; with `drop_at_end`
// the last bar ends in a held octave that dives into the next section.
void drive_bass(Timeline& tl, const Sounds& k, int bar, const std::vector<std::string>& chords, bool drop_at_end) {
  for (size_t i = 0; i < chords.size(); ++i) {
    const int base = (bar + static_cast<int>(i)) * kRowsPerBar;
    const int root = root_pitch(chords[i], 21);
    const bool drop = drop_at_end && i + 1 == chords.size();
    // Each character except a space takes one row, so a line needs 16 of them to fill the bar.
    // Spaces just mark the beats.
    const std::string line = drop ? "R.RO R.RO R.RO D..." : "R.RO R.RO R.RO RRFO";
    int r = 0;
    for (char c : line) {
      if (c == ' ') continue;
      if (c == 'R') tl.note(base + r, kBass, k.bass, root, r % 4 == 0 ? 52 : 42);
      if (c == 'O') tl.note(base + r, kBass, k.bass, root + 12, 40);
      if (c == 'F') tl.note(base + r, kBass, k.bass, root + 7, 42);
      // The long bass is used here because it loops and can hold through the slide on the next
      // three rows.
      if (c == 'D') tl.note(base + r, kBass, k.bass_long, root + 12, 52);
      // The r > 12 test limits the slide to the dots after D, rows 13 to 15; the earlier dots in
      // the same line are plain rests.
      if (c == '.' && drop && r > 12) tl.effect(base + r, kBass, 'E', 0x0C);
      ++r;
    }
  }
}

void four_on_floor(Timeline& tl, const Sounds& k, int bar, int bars, bool fill_at_end) {
  const Kit kick_kit = {{'X', {k.kick, 58}}, {'x', {k.kick, 48}}};
  // The d step delays its note by three ticks, half a row at speed 6, which makes a late ghost
  // note. In the hat kit, c cuts the open hat after the same three ticks.
  const Kit snare_kit = {{'S', {k.snare, 56}}, {'C', {k.clap, 50}}, {'g', {k.snare, 20}},
                         {'d', {k.snare, 24, 60, 'S', 0xD3}}};
  const Kit hat_kit = {{'h', {k.hat, 30}}, {'H', {k.hat, 40}}, {'o', {k.open_hat, 30}},
                       {'c', {k.open_hat, 30, 60, 'S', 0xC3}}};
  for (int b = 0; b < bars; ++b) {
    const int row = (bar + b) * kRowsPerBar;
    const bool last = fill_at_end && b == bars - 1;
    write_steps(tl, row, kKick, kick_kit, last ? "X...X...X...X.x." : "X...X...X...X...");
    write_steps(tl, row, kSnare, snare_kit, b % 2 ? "....S..g....S.d." : "....S.......S...");
    // Has to follow the line above, since it replaces that bar's snares. Its hits cover rows 4, 7,
    // 12 and 14, the ones the odd-bar pattern uses, so none of the plainer pattern is left over.
    if (b % 4 == 3) write_steps(tl, row, kSnare, snare_kit, "....S..g....C.SS");
    write_steps(tl, row, kHat, hat_kit, b % 4 == 3 ? "HhohHhohHhohHhcc" : "HhohHhohHhohHhoh");
  }
}

void crash(Timeline& tl, const Sounds& k, int bar, int volume = 44) { tl.note(bar * kRowsPerBar, kFx, k.crash, 60, volume); }

// Progress t sets both density and volume. In a one-bar roll, rows 0 to 3 hit once, rows 4 to 7
// every second row and the rest every row; retriggering starts at row 12 and tightens at row 14.
// Volume climbs from 18 to 18 + 41 = 59 at row 15.
void snare_roll(Timeline& tl, const Sounds& k, int bar, int bars) {
  // Quarters, eighths, sixteenths, then retriggered 32nds and triplet 32nds, rising.
  const int rows = bars * kRowsPerBar;
  const int start = bar * kRowsPerBar;
  for (int r = 0; r < rows; ++r) {
    const double t = static_cast<double>(r) / rows;
    const int step = t < 0.25 ? 4 : (t < 0.5 ? 2 : 1);
    if (r % step) continue;
    const int v = 18 + static_cast<int>(44 * t);
    tl.note(start + r, kSnare, k.snare, 60, v);
    // Q repeats the note every given number of ticks: at speed 6, a value of 3 makes two hits a
    // row and a value of 2 makes three.
    if (t >= 0.875) tl.effect(start + r, kSnare, 'Q', 0x02);
    else if (t >= 0.75) tl.effect(start + r, kSnare, 'Q', 0x03);
  }
}

// Places a phrase on the lead channel with the lead sound. The accent is 8 above the volume, so
// keep volume at 56 or below to stay within the format's maximum of 64.
void lead_line(Timeline& tl, const Sounds& k, int bar, const std::string& text, int volume, int shift = 0,
               int vibrato_cents = 30, int vibrato_speed = 4) {
  PhraseStyle st;
  st.volume = volume;
  st.accent = volume + 8;
  st.vibrato_cents = vibrato_cents;
  st.vibrato_speed = vibrato_speed;
  st.slide = 0x05;
  st.fade = 0x03;
  write_phrase(tl, bar * kRowsPerBar, kLead, k.lead, text, st, shift);
}

// The main theme: dotted eighths that drive across the bar line.
const char* kThemeA =
    "E5! . . D5 . . C5 . . D5 . . E5 - - - | F5! . . E5 . . C5 . . A4 . . C5 - - - |"
    "G5! . . E5 . . C5 . . E5 . . G5 . A5 . | B5 - - - D6 . . B5 . . G5 . . ~A5 - - |"
    "A5! . . G5 . . E5 . . C5 . . E5 - - - | F5! . . E5 . . C5 . . A4 . . F5 . E5 . |"
    "D5! . . E5 . . G5 . . B5 . . D6 . B5 . | G#5! - - - - - - - E5 - - - B4 . = = |";
// Opens with the same four bars as kThemeA, then climbs to E6 instead of settling on G#5. Each bar
// between the strokes holds 16 tokens, one per row, and an edit has to keep that count.
const char* kThemeA2 =
    "E5! . . D5 . . C5 . . D5 . . E5 - - - | F5! . . E5 . . C5 . . A4 . . C5 - - - |"
    "G5! . . E5 . . C5 . . E5 . . G5 . A5 . | B5 - - - D6 . . B5 . . G5 . . ~A5 - - |"
    "A5! . . C6 . . B5 . . A5 . . E5 . A5 . | C6! . . A5 . . F5 . . A5 . . C6 . D6 . |"
    "D6! . . B5 . . G5 . . D6 . . ~E6 - - - | E6! - - - - - - - D6 . C6 . B5 . G#5 . |";
// Second section: a higher, brighter answer over F G Em Am.
const char* kThemeB =
    "A5! . . C6 . . A5 . F5 . . A5 . C6 - - | B5! . . D6 . . B5 . G5 . . B5 . D6 - - |"
    "E6! - - - D6 . B5 . G5 - - - E5 . G5 . | A5! - - - - - - - C6 . B5 . A5 . E5 . |"
    "F5! . . A5 . . C6 . F6 . . E6 . C6 . . | D6! . . B5 . . G5 . D6 . . C6 . B5 . . |"
    "G#5! - - - B5 . . E6 - - - - D6 . C6 . | B5! - - - - - - - G#5 - - - = = = = |";
// The break: long notes, wide vibrato.
const char* kBreakLine =
    "A4 - - - - - - - C5 - - - B4 - - - | G4 - - - - - - - E4 - - - - - - - |"
    "F4 - - - - - - - A4 - - - C5 - - - | B4 - - - - - - - G#4 - - - = = = = |";
// Chip solo over the bass: arpeggiated leaps with slides.
const char* kSolo =
    "A5:J37 . E6 . C6 . A5 . ~E6 - - - C6 . B5 . | F5:J47 . C6 . A5 . F5 . ~C6 - - - A5 . G5 . |"
    "C6:J47 . G5 . E6 . C6 . G6 - - - E6 . D6 . | G5:J47 . D6 . B5 . G5 . ~D6 - - - B5 . G5 . |"
    "A5:J37 . C6 . E6 . A6 - - - G6 . E6 . C6 . | F5:J47 . A5 . C6 . F6 - - - E6 . C6 . A5 . |"
    "G5:J47 . B5 . D6 . G6 - - - F6 . D6 . B5 . | E6! - - - G#5 - - - B5 - - - E6 - = = |";

}  // namespace

// Instruments come first because the score is written with their handles. The sections then fill
// the timeline, channel by channel, and build joins the notes with the bank's samples at the end.
s3m::Module jx_torvi() {
  Bank bank;
  const Sounds k = make_instruments(bank);

  // The helpers take their length from the chord list, one bar per chord, so each progression
  // needs eight entries to fill an eight-bar half.
  const std::vector<std::string> prog_a = {"Am", "F", "C", "G", "Am", "F", "G", "E"};
  const std::vector<std::string> prog_b = {"F", "G", "Em", "Am", "F", "G", "E", "E"};
  const std::vector<std::string> prog_break = {"Am", "Am", "F", "E", "F", "G", "Am", "E"};

  // Start bars, not lengths: the sections last 8, 16, 8, 16, 8 and 8 bars. Moving one means
  // changing the lengths passed below too, and the intro also uses bar numbers 4, 6, 7 and 8
  // directly.
  constexpr int kIntro = 0, kMainA = 8, kBreak = 24, kMainB = 32, kSoloBar = 48, kOutro = 56, kBars = 64;
  Timeline tl(kBars);
  // Speed and tempo are set on the first row and not just in build, because the outro ends at
  // speed 10 and a loop back to the start must return to 6.
  tl.global(0, 'A', 6);
  tl.global(0, 'T', 140);

  // Intro: pads swell in, the chip arpeggio enters, hats, a riser and a roll.
  pads(tl, k, kIntro, prog_a, 36, true);
  // These are the last six chords of prog_a, so the arpeggio entering in bar 2 agrees with the
  // pads already sounding.
  arps(tl, k, kIntro + 2, {"C", "G", "Am", "F", "G", "E"}, 18, false);
  {
    // The bass enters halfway with held roots.
    PhraseStyle bs;
    bs.volume = 34;
    write_phrase(tl, (kIntro + 4) * kRowsPerBar, kBass, k.bass_long,
                 "A2 - - - - - - - - - - - - - - - | F2 - - - - - - - - - - - - - - - |"
                 "G2 - - - - - - - - - - - - - - - | E2 - - - - - - - = = = = = = = = |",
                 bs);
  }
  const Kit hats = {{'h', {k.hat, 22}}, {'H', {k.hat, 32}}, {'o', {k.open_hat, 24}}};
  for (int b = 4; b < 8; ++b) write_steps(tl, b * kRowsPerBar, kHat, hats, "..h...h...h...h.");
  // Two bars last about 3.4 s at this tempo and the riser 2.2 s, so it has finished before the
  // crash takes the same channel in bar 8.
  tl.note(6 * kRowsPerBar, kFx, k.riser, 60, 44);
  snare_roll(tl, k, 7, 1);
  for (int r = 0; r < 16; r += 4) tl.note(7 * kRowsPerBar + r, kKick, k.kick, 60, 40 + r);

  // Main A: full beat, driving bass, theme twice.
  crash(tl, k, kMainA);
  four_on_floor(tl, k, kMainA, 16, true);
  drive_bass(tl, k, kMainA, prog_a, false);
  // The dive at the end belongs to the second pass alone, where it leads into the break; the first
  // pass runs straight on.
  drive_bass(tl, k, kMainA + 8, prog_a, true);
  pads(tl, k, kMainA, prog_a, 30);
  pads(tl, k, kMainA + 8, prog_a, 30);
  lead_line(tl, k, kMainA, kThemeA, 44);
  lead_line(tl, k, kMainA + 8, kThemeA2, 46);
  arps(tl, k, kMainA + 8, prog_a, 16, true);
  crash(tl, k, kMainA + 8, 36);

  // Break: no kick, long bass notes with slides, the slow line, then the build.
  crash(tl, k, kBreak, 40);
  {
    PhraseStyle bs;
    bs.volume = 52;
    bs.slide = 0x06;
    // The bass roots follow the first four chords of prog_break, A, A, F and E, with passing notes
    // in the second and fourth bars.
    write_phrase(tl, kBreak * kRowsPerBar, kBass, k.bass_long,
                 "A2 - - - - - - - - - - - - - - - | A2 - - - - - - - G2 - - - ~E2 - - - |"
                 "F2 - - - - - - - - - - - - - - - | E2 - - - - - - - ~G#2 - - - ~B2 - - - |",
                 bs);
  }
  pads(tl, k, kBreak, prog_break, 34);
  lead_line(tl, k, kBreak, kBreakLine, 40, 12, 40, 5);
  // Each echo in the song follows the writing of its lead line and covers bars where arps leaves
  // kArp free. The last row is inclusive, hence the - 1.
  tl.echo(kLead, kArp, 3, 0.45, kBreak * kRowsPerBar, (kBreak + 4) * kRowsPerBar - 1);
  for (int b = kBreak; b < kBreak + 4; ++b) write_steps(tl, b * kRowsPerBar, kHat, hats, "..h...h...h...hh");
  // Build: the bass pumps eighths, the snare rolls, the tempo pushes on.
  for (int b = kBreak + 4; b < kBreak + 8; ++b) {
    const int root = root_pitch(prog_break[b - kBreak], 21);
    // Beats take the root and the eighths between them the octave. Volume rises by 3 a bar, from
    // 40 + 4 * 3 = 52 to 61.
    for (int r = 0; r < 16; r += 2) tl.note(b * kRowsPerBar + r, kBass, k.bass, root + (r % 4 ? 12 : 0), 40 + (b - kBreak) * 3);
    write_steps(tl, b * kRowsPerBar, kHat, hats, "h.h.h.h.h.h.h.h.");
    // The first two bars pulse with the kick's body only: started past its click.
    const bool soft = b < kBreak + 6;
    // The O effect counts in steps of 256 samples, so 2 skips 512, roughly 23 ms at 22050 Hz. Kick
    // volume grows from 40 to 52 over the four bars.
    write_steps(tl, b * kRowsPerBar, kKick, {{'x', {k.kick, 40 + 4 * (b - kBreak - 4), 60, soft ? 'O' : '\0', 0x02}}},
                "x...x...x...x...");
  }
  lead_line(tl, k, kBreak + 4, "F5 - - - - - - - E5 - - - D5 - - - | E5 - - - - - - - G5 - - - A5 - - - |"
                               "C6 - - - - - - - B5 - - - A5 - - - | G#5 - - - - - - - - - - - .:F04 .:F06 .:F08 .:F0C |", 42);
  tl.note((kBreak + 6) * kRowsPerBar, kFx, k.riser, 60, 48);
  snare_roll(tl, k, kBreak + 6, 2);
  tl.global((kBreak + 7) * kRowsPerBar, 'T', 144);
  tl.global((kBreak + 7) * kRowsPerBar + 8, 'T', 148);

  // Main B: back to speed, the brighter theme.
  tl.global(kMainB * kRowsPerBar, 'T', 140);
  crash(tl, k, kMainB);
  four_on_floor(tl, k, kMainB, 16, true);
  drive_bass(tl, k, kMainB, prog_b, false);
  drive_bass(tl, k, kMainB + 8, prog_b, true);
  pads(tl, k, kMainB, prog_b, 30);
  pads(tl, k, kMainB + 8, prog_b, 30);
  lead_line(tl, k, kMainB, kThemeB, 44);
  lead_line(tl, k, kMainB + 8, kThemeB, 44, 0, 35, 5);
  // The echo stops after eight bars because the sixteenth arpeggio takes over kArp from there.
  tl.echo(kLead, kArp, 3, 0.4, kMainB * kRowsPerBar, (kMainB + 8) * kRowsPerBar - 1);
  arps(tl, k, kMainB + 8, prog_b, 15, true);
  crash(tl, k, kMainB + 8, 36);
  // Tom fill into the solo.
  for (int r = 0; r < 8; ++r) {
    const int row = (kMainB + 15) * kRowsPerBar + 8 + r;
    // Pitch falls by whole tones from 64 to 50 while volume rises from 44 to 51, over the last
    // eight rows before the solo's crash.
    tl.note(row, kFx, k.tom, 64 - r * 2, 44 + r);
  }

  // Solo: the chip lead takes over, the bass and beat stay.
  crash(tl, k, kSoloBar);
  four_on_floor(tl, k, kSoloBar, 8, true);
  drive_bass(tl, k, kSoloBar, prog_a, true);
  pads(tl, k, kSoloBar, prog_a, 26);
  {
    // Written out instead of calling lead_line, which is tied to the lead sound and a slower
    // slide. The chip plays on kLead here, leaving kArp for its echo.
    PhraseStyle st;
    st.volume = 38;
    st.accent = 44;
    st.vibrato_cents = 20;
    st.slide = 0x08;
    write_phrase(tl, kSoloBar * kRowsPerBar, kLead, k.chip, kSolo, st);
  }
  tl.echo(kLead, kArp, 3, 0.5, kSoloBar * kRowsPerBar, (kSoloBar + 8) * kRowsPerBar - 1);

  // Outro: the theme once more over a thinning beat; the last bars slow down.
  crash(tl, k, kOutro);
  four_on_floor(tl, k, kOutro, 4, false);
  drive_bass(tl, k, kOutro, {"Am", "F", "C", "G"}, false);
  pads(tl, k, kOutro, {"Am", "F", "C", "G", "Am", "F", "G", "E"}, 30);
  // Keeps the first four bars by cutting where the fifth begins. If that bar's opening is edited,
  // change the search text too: a failed find returns npos, and all eight bars would be written.
  lead_line(tl, k, kOutro, std::string(kThemeA).substr(0, std::string(kThemeA).find("A5! . . G5")), 42);
  // The theme ends on a held note of a looping sample, so it is slid down for four rows and then
  // stopped.
  for (int r = 0; r < 4; ++r) tl.effect((kOutro + 4) * kRowsPerBar + r, kLead, 'D', 0x06);
  tl.silence((kOutro + 4) * kRowsPerBar + 4, kLead);
  for (int b = kOutro + 4; b < kOutro + 8; ++b) write_steps(tl, b * kRowsPerBar, kHat, hats, "..h...h...h...h.");
  arps(tl, k, kOutro + 4, {"Am", "F", "G", "E"}, 16, false);
  {
    PhraseStyle bs;
    bs.volume = 48;
    write_phrase(tl, (kOutro + 4) * kRowsPerBar, kBass, k.bass_long,
                 "A2 - - - - - - - - - - - - - - - | F2 - - - - - - - - - - - - - - - |"
                 "G2 - - - - - - - - - - - - - - - | E2 - - - - - - - = = = = = = = = |",
                 bs);
  }
  const int last_bar = (kOutro + 7) * kRowsPerBar;
  // The pad loops as well, so it is faded by hand before the song starts over.
  for (int r = 8; r < 16; ++r) tl.effect(last_bar + r, kPad, 'D', 0x04);
  // More ticks per row slow the music while the tempo stays at 140: a row grows from about 107 ms
  // at speed 6 to 125, 143 and finally 179 ms.
  tl.global(last_bar, 'A', 7);
  tl.global(last_bar + 8, 'A', 8);
  tl.global(last_bar + 12, 'A', 10);

  // Applies to the whole channel, so it lifts the lead's echoes along with the arpeggios.
  tl.set_channel_gain(kArp, 1.35);
  // The 6 and 140 repeat the speed and tempo set on row 0; change them together.
  return tl.build("jx_torvi", 6, 140, bank.samples(), 0.6);
}

}  // namespace music
