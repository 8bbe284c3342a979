#pragma once
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <cstdint>
#include <vector>

#include "platform/core/machine.h"
#include "platform/gf1/audio_sink.h"
#include "platform/gf1/registers.h"

namespace pc::gf1_test {

// Talks to the card through its ports the way a DOS driver does.
struct CardDriver {
  Machine& m;
  std::uint16_t base = 0x220;

  void select_voice(int v) { m.out8(static_cast<std::uint16_t>(base + 0x102), static_cast<std::uint8_t>(v)); }
  void select(std::uint8_t reg) { m.out8(static_cast<std::uint16_t>(base + 0x103), reg); }
  void write8(std::uint8_t reg, std::uint8_t v) {
    select(reg);
    m.out8(static_cast<std::uint16_t>(base + 0x105), v);
  }
  void write16(std::uint8_t reg, std::uint16_t v) {
    select(reg);
    m.out16(static_cast<std::uint16_t>(base + 0x104), v);
  }
  std::uint8_t read8(std::uint8_t reg) {
    select(reg);
    return m.in8(static_cast<std::uint16_t>(base + 0x105));
  }
  std::uint16_t read16(std::uint8_t reg) {
    select(reg);
    return m.in16(static_cast<std::uint16_t>(base + 0x104));
  }
  void mix_control(std::uint8_t v) { m.out8(base, v); }

  // The reset a music driver runs: hold, release, globals off, 14 voices,
  // clear pending interrupts, stop every voice, then run with output on.
  void reset() {
    write8(0x4C, 0x00);
    write8(0x4C, 0x01);
    write8(0x41, 0x00);
    write8(0x45, 0x00);
    write8(0x49, 0x00);
    write8(0x0E, 0xCD);
    m.in8(static_cast<std::uint16_t>(base + 6));
    read8(0x41);
    read8(0x49);
    read8(0x8F);
    for (int v = 31; v >= 0; --v) {
      select_voice(v);
      write8(0x00, 0x03);
      write8(0x0D, 0x03);
    }
    read8(0x41);
    read8(0x49);
    read8(0x8F);
    write8(0x4C, 0x07);
  }

  // Address registers: high word A >> 7, low word (A & 7Fh) << 9.
  void write_address(std::uint8_t high_reg, std::uint32_t address) {
    write16(high_reg, static_cast<std::uint16_t>(address >> 7));
    write16(static_cast<std::uint8_t>(high_reg + 1), static_cast<std::uint16_t>((address & 0x7F) << 9));
  }

  // One byte at a time through 43h/44h and the DRAM port.
  void upload(std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
    for (std::uint8_t b : bytes) {
      write16(0x43, static_cast<std::uint16_t>(address));
      write8(0x44, static_cast<std::uint8_t>(address >> 16));
      m.out8(static_cast<std::uint16_t>(base + 0x107), b);
      ++address;
    }
  }
  std::uint8_t peek(std::uint32_t address) {
    write16(0x43, static_cast<std::uint16_t>(address));
    write8(0x44, static_cast<std::uint8_t>(address >> 16));
    return m.in8(static_cast<std::uint16_t>(base + 0x107));
  }

  // Starts voice v on [start, end) at frequency control fc and volume word vol.
  void start(int v, std::uint32_t start, std::uint32_t end, std::uint32_t loop_start, std::uint16_t fc,
             std::uint16_t vol, std::uint8_t mode) {
    select_voice(v);
    write8(0x00, 0x02);
    write_address(0x0A, start);
    write_address(0x04, end);
    write_address(0x02, loop_start);
    write16(0x01, fc);
    write16(0x09, vol);
    write8(0x00, mode);
  }
};

// Collects everything the card hands out.
struct CollectingSink : AudioSink {
  std::vector<std::int16_t> samples;  // interleaved left, right
  std::vector<std::uint32_t> chunk_rates;
  std::vector<std::size_t> chunk_frames;
  void on_samples(const std::int16_t* stereo, std::size_t frames, std::uint32_t rate_hz) override {
    samples.insert(samples.end(), stereo, stereo + 2 * frames);
    chunk_rates.push_back(rate_hz);
    chunk_frames.push_back(frames);
  }
  std::size_t frames() const { return samples.size() / 2; }
  std::int16_t left(std::size_t n) const { return samples[2 * n]; }
  std::int16_t right(std::size_t n) const { return samples[2 * n + 1]; }
};

// Signed sine bytes of one period, as the card stores them.
inline std::vector<std::uint8_t> sine_bytes(int period, int amplitude) {
  std::vector<std::uint8_t> b(static_cast<std::size_t>(period));
  for (int i = 0; i < period; ++i) {
    b[static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(static_cast<std::int8_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * i / period))));
  }
  return b;
}

// Tone frequency of the left channel over frames [first, last): mean spacing
// of rising zero crossings, each placed between its two frames by linear
// interpolation.
inline double measured_frequency(const CollectingSink& s, std::size_t first, std::size_t last, double rate) {
  double first_crossing = -1, last_crossing = -1;
  int crossings = 0;
  for (std::size_t n = first + 1; n < last; ++n) {
    const double a = s.left(n - 1), b = s.left(n);
    if (a < 0 && b >= 0) {
      const double t = static_cast<double>(n - 1) + (-a) / (b - a);
      if (crossings == 0) first_crossing = t;
      last_crossing = t;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return rate * (crossings - 1) / (last_crossing - first_crossing);
}

// Amplitude of the component at `hz` in the left channel over [first, last).
inline double tone_amplitude(const CollectingSink& s, std::size_t first, std::size_t last, double rate, double hz) {
  double re = 0, im = 0;
  for (std::size_t n = first; n < last; ++n) {
    const double ph = 2 * std::numbers::pi * hz * static_cast<double>(n) / rate;
    re += s.left(n) * std::cos(ph);
    im += s.left(n) * std::sin(ph);
  }
  return 2 * std::hypot(re, im) / static_cast<double>(last - first);
}

inline int peak(const CollectingSink& s, std::size_t first, std::size_t last) {
  int p = 0;
  for (std::size_t i = 2 * first; i < 2 * last && i < s.samples.size(); ++i) p = std::max(p, std::abs(int{s.samples[i]}));
  return p;
}

}  // namespace pc::gf1_test
