/*
 * Turns two text notations into timeline events: phrases of tokens separated by spaces, and drum
 * lines of single characters. Both readers walk the text with a row counter, write through the
 * Timeline and return the rows covered. A phrase also remembers the sounding note and whether a
 * slide is running, since a hold means different things after each. A bad token throws midway,
 * leaving the rows before it written.
 */
#include "music/phrase.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace music {

int pitch_class(char letter) {
  static const int kClasses[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (letter < 'A' || letter > 'G') throw std::invalid_argument(std::string("not a note letter: ") + letter);
  return kClasses[letter - 'A'];
}

// The accidental is not wrapped into the octave, so Cb4 gives 47, the same as B3, and B#3 gives
// 48, the same as C4. "Bb2" is 24 + 11 - 1 = 34.
int parse_pitch(const std::string& t) {
  if (t.size() < 2) throw std::invalid_argument("not a pitch: " + t);
  int pc = pitch_class(t[0]);
  size_t i = 1;
  if (t[i] == '#') { ++pc; ++i; }
  else if (t[i] == 'b') { --pc; ++i; }
  if (i + 1 != t.size() || t[i] < '0' || t[i] > '8') throw std::invalid_argument("not a pitch: " + t);
  return (t[i] - '0') * 12 + pc;
}

namespace {

// The player's period of a note byte for a sample of the given C4 speed.
int note_period(uint8_t note, uint32_t c4_speed) {
  static const int kPeriods[12] = {1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 907};
  // The high four bits of the note are the octave, each halving the period, and the low four the
  // semitone, which must be below 12. Note 0x40 at speed 8363 gives 1712.
  return ((kPeriods[note & 0x0F] * 16) >> (note >> 4)) * 8363 / static_cast<int>(c4_speed);
}

uint8_t vibrato_for(const PhraseStyle& style, uint8_t note, uint32_t c4_speed) {
  if (style.vibrato_cents <= 0) return style.vibrato;
  // The swing is up to (255 * depth) >> 5 period units; 1731 cents per unit ratio.
  const double depth = style.vibrato_cents * note_period(note, c4_speed) / (1731.0 * 8.0);
  int d = static_cast<int>(depth + 0.5);
  // Depth has to fit the low four bits, and at least 1 keeps the vibrato audible. For 12 cents at
  // period 856 the depth is 0.74, rounded to 1; with speed 3 the result is 0x31.
  d = d < 1 ? 1 : (d > 15 ? 15 : d);
  return static_cast<uint8_t>((style.vibrato_speed << 4) | d);
}

}  // namespace

int write_phrase(Timeline& tl, int row, int channel, const Instrument& ins, const std::string& text,
                 const PhraseStyle& style, int shift) {
  std::string spaced = text;
  for (char& c : spaced)
    if (c == '|') c = ' ';
  std::istringstream in(spaced);
  std::string token;
  int r = row;
  bool sliding = false;
  uint8_t sounding = s3m::kNoNote;
  while (in >> token) {
    std::string fx;
    const size_t colon = token.find(':');
    // The effect is cut off first, so that ".:D08" is still seen as a plain "." below.
    if (colon != std::string::npos) {
      fx = token.substr(colon + 1);
      token = token.substr(0, colon);
    }
    if (token == ".") {
      sliding = false;
    } else if (token == "-") {
      if (sliding) tl.effect(r, channel, 'G', 0);  // 0: keep the slide's speed
      else if ((style.vibrato || style.vibrato_cents) && sounding != s3m::kNoNote)
        tl.effect(r, channel, 'H', vibrato_for(style, sounding, ins.c4_speed));
    } else if (token == "=") {
      tl.effect(r, channel, 'D', style.fade);
      sliding = false;
    } else if (token == "^") {
      tl.volume(r, channel, 0);
      sliding = false;
    } else {
      int volume = style.volume;
      if (token.back() == '!') { volume = style.accent; token.pop_back(); }
      else if (token.back() == '?') { volume = style.ghost; token.pop_back(); }
      const bool slide = token[0] == '~';
      if (slide) token = token.substr(1);
      const int pitch = parse_pitch(token) + shift;
      // Remembered for later holds, whose vibrato depth depends on this note's period.
      sounding = ins.note(pitch);
      if (slide) {
        // A slide keeps the sounding note's volume: no instrument byte.
        s3m::Event& e = tl.at(r, channel);
        e.note = ins.note(pitch);
        tl.effect(r, channel, 'G', style.slide);
      } else {
        tl.note(r, channel, ins, pitch, volume);
      }
      sliding = slide;
    }
    if (!fx.empty()) {
      if (fx.size() != 3) throw std::invalid_argument("bad effect in phrase: " + fx);
      // Written last, so an explicit effect replaces one the token itself set on this row, such as
      // a slide or a fade.
      tl.effect(r, channel, fx[0], static_cast<uint8_t>(std::strtoul(fx.substr(1).c_str(), nullptr, 16)));
    }
    ++r;
  }
  return r - row;
}

}  // namespace music

namespace music {

int write_steps(Timeline& tl, int row, int channel, const Kit& kit, const std::string& steps) {
  int r = row;
  for (char c : steps) {
    if (c == ' ' || c == '|') continue;
    if (c != '.') {
      const Hit* hit = nullptr;
      // The search does not stop at a match, so if a kit lists a character twice the later entry
      // wins.
      for (const auto& [key, h] : kit)
        if (key == c) hit = &h;
      if (!hit) throw std::invalid_argument(std::string("step line: no hit for '") + c + "'");
      tl.at(r, channel) = {};  // a hit replaces whatever stood there, effect included
      tl.note(r, channel, hit->ins, hit->pitch, hit->volume);
      if (hit->fx) tl.effect(r, channel, hit->fx, hit->param);
    }
    ++r;
  }
  return r - row;
}

}  // namespace music
