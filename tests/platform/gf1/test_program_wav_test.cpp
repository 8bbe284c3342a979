// A short program drives the card from its timer interrupt the way a music
// driver does (voices started, retuned, turned down, output cut), its sound is
// written to a WAV file by the host's writer, and the file is measured: the
// pitches and levels must be what the card's arithmetic gives.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/outputs/wav_writer.h"
#include "platform/gf1/gf1.h"
#include "tests/platform/gf1/card_driver.h"

namespace pc {
namespace {

using gf1_test::CardDriver;
using gf1_test::CollectingSink;

struct WavSink : AudioSink {
  host::WavFile wav;
  explicit WavSink(const std::filesystem::path& p) : wav(p, 44100, 2) {}
  void on_samples(const std::int16_t* stereo, std::size_t frames, std::uint32_t rate_hz) override {
    ASSERT_EQ(rate_hz, 44100u);
    wav.write(stereo, frames);
  }
};

// The frames of a 16-bit stereo WAV, back in a sink for measuring.
CollectingSink read_wav(const std::filesystem::path& p, std::uint32_t& rate) {
  std::ifstream in(p, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CollectingSink s;
  if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 36, "data", 4) != 0)
    return s;
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
  };
  rate = u32(24);
  const std::uint32_t data_bytes = u32(40);
  s.samples.resize(data_bytes / 2);
  std::memcpy(s.samples.data(), bytes.data() + 44, s.samples.size() * 2);
  return s;
}

// Sine of 64 bytes (amplitude 120) at 0, another at 1000h; tones are
// FC / 1024 x 44,100 / 64.
constexpr double tone_hz(int fc) { return fc / 1024.0 * 44100 / 64; }

void run_test_program(Machine& m, Gf1& card) {
  CardDriver d{m};
  d.reset();
  // Upload as a loader does: unsigned bytes with the top bit flipped.
  auto unsigned_sine = gf1_test::sine_bytes(64, 120);
  for (auto& b : unsigned_sine) b = static_cast<std::uint8_t>(b + 0x80);
  for (std::uint32_t base : {0x0000u, 0x1000u}) {
    for (std::size_t i = 0; i < unsigned_sine.size(); ++i) {
      d.write16(0x43, static_cast<std::uint16_t>(base + i));
      d.write8(0x44, 0);
      m.out8(0x327, static_cast<std::uint8_t>(unsigned_sine[i] + 0x80));
    }
  }
  int tick = 0;
  const FarPtr handler = m.register_handler("test_program_timer", [&](Regs&) {
    switch (++tick) {
      case 1:  // voice 0: 344.5 Hz at gain 1/2
        d.start(0, 0x0000, 0x0040, 0x0000, 512, 0xF000, 0x08);
        break;
      case 50:  // an octave up
        d.select_voice(0);
        d.write16(0x01, 1024);
        break;
      case 100:  // voice 0 down to 1/4, voice 1 joins at 2,067 Hz, 1/2
        d.select_voice(0);
        d.write16(0x09, 0xE000);
        d.start(1, 0x1000, 0x1040, 0x1000, 3072, 0xF000, 0x08);
        break;
      case 150:  // line out off
        m.out8(0x220, 0x03);
        break;
      default:
        break;
    }
    m.out8(0x20, 0x20);
  });
  m.set_vector(0x08, handler);
  m.out8(0x43, 0x34);
  m.out8(0x40, 0x9B);
  m.out8(0x40, 0x2E);  // 100 Hz
  m.out8(0x220, 0x01);  // line out on
  m.run_until(2 * kPicosPerSecond);
  card.catch_up();
}

TEST(Gf1TestProgram, WavShowsThePitchesAndLevelsTheProgramSet) {
  const auto path = std::filesystem::path(GF1_TEST_OUTPUT_DIR) / "gf1_test_program.wav";
  {
    Machine m;
    Gf1 card(m);
    WavSink sink(path);
    card.set_audio_sink(&sink);
    run_test_program(m, card);
    sink.wav.close();
  }
  std::uint32_t rate = 0;
  const CollectingSink s = read_wav(path, rate);
  ASSERT_EQ(rate, 44100u);
  ASSERT_EQ(s.frames(), 88200u);  // two seconds from power-on, no gaps

  // Windows of 150 periods of the lowest tone (128 frames each), clear of the
  // changes at about 0.5 s, 1.0 s and 1.5 s.
  struct Window {
    const char* what;
    double from_s;
    std::vector<std::pair<double, double>> tones;  // Hz, amplitude
  };
  const double full = 120 * 256;
  const Window windows[] = {
      {"voice 0 alone", 0.04, {{tone_hz(512), full / 2}, {tone_hz(1024), 0}}},
      {"voice 0 an octave up", 0.54, {{tone_hz(1024), full / 2}, {tone_hz(512), 0}}},
      {"voice 0 quieter, voice 1 joined", 1.04, {{tone_hz(1024), full / 4}, {tone_hz(3072), full / 2}}},
      {"line out off", 1.54, {{tone_hz(1024), 0}, {tone_hz(3072), 0}}},
  };
  for (const Window& w : windows) {
    SCOPED_TRACE(w.what);
    const auto first = static_cast<std::size_t>(w.from_s * 44100);
    const std::size_t last = first + 150 * 128;
    for (const auto& [hz, amplitude] : w.tones) {
      EXPECT_NEAR(gf1_test::tone_amplitude(s, first, last, 44100, hz), amplitude, full * 0.01) << hz;
    }
    if (w.tones[1].second == 0 && w.tones[0].second > 0) {
      EXPECT_NEAR(gf1_test::measured_frequency(s, first, last, 44100), w.tones[0].first, 0.05);
    }
    if (w.tones[0].second == 0) {
      EXPECT_EQ(gf1_test::peak(s, first, last), 0);
    }
    for (std::size_t n = first; n < last; n += 97) ASSERT_EQ(s.left(n), s.right(n)) << n;  // centre pan
  }
}

}  // namespace
}  // namespace pc
