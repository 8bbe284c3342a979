// What the card hands to its audio sink: when, at what rate, and what it sounds like.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/gf1/gf1.h"
#include "tests/platform/gf1/card_driver.h"

namespace pc {
namespace {

using gf1_test::CardDriver;
using gf1_test::CollectingSink;

constexpr Picos kMs = kPicosPerSecond / 1000;

struct Card {
  Machine machine;
  Gf1 gf1{machine};
  CardDriver drive{machine};
  CollectingSink sink;
  Card() { gf1.set_audio_sink(&sink); }

  // A steady level of `level` over sample memory [0, 4096), looped on voice v.
  void steady_voice(int v, std::int8_t level, std::uint16_t volume) {
    drive.upload(0, std::vector<std::uint8_t>(4096, static_cast<std::uint8_t>(level)));
    drive.start(v, 0, 4000, 0, 1024, volume, 0x08);
  }
  void run_for(Picos dt) {
    machine.run_until(machine.now() + dt);
    gf1.catch_up();
  }
};

TEST(Gf1Output, SamplesFollowAnExactGridFromPowerOn) {
  Card c;
  c.run_for(kPicosPerSecond);
  EXPECT_EQ(c.sink.frames(), 44100u);
  c.run_for(99 * kPicosPerSecond);
  EXPECT_EQ(c.sink.frames(), 4'410'000u);  // no drift after 100 s
  for (std::uint32_t r : c.sink.chunk_rates) ASSERT_EQ(r, 44100u);
  for (std::size_t n : c.sink.chunk_frames) ASSERT_LE(n, Gf1::kChunkFrames + gf1::VoiceMixer::kBlockFrames);
}

TEST(Gf1Output, GridArithmeticIsExactForEveryVoiceCount) {
  struct Case {
    std::uint32_t voices, rate_hz;
    Picos span;
    std::uint64_t samples;
  };
  const Case cases[] = {
      {14, 44100, 3600 * kPicosPerSecond, 44100ull * 3600},
      {28, 22050, kPicosPerSecond, 22050},
      {32, 19294, 32 * kPicosPerSecond, 617400},
      {19, 32495, 19 * kPicosPerSecond, 617400},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.voices);
    const gf1::OutputGrid g(12345, k.voices);
    EXPECT_EQ(g.rate_hz(), k.rate_hz);
    EXPECT_EQ(g.count_before(12345 + k.span), k.samples);  // sample `samples` falls exactly at the end
    EXPECT_EQ(g.time_of(k.samples), 12345 + k.span);
    for (std::uint64_t n : {std::uint64_t{1}, std::uint64_t{777}, k.samples - 1}) {
      EXPECT_EQ(g.count_before(g.time_of(n)), n);
      EXPECT_EQ(g.count_before(g.time_of(n) + 1), n + 1);
    }
  }
}

TEST(Gf1Output, ActiveVoicesSetTheRateAndANewGridStartsAtTheNextSample) {
  Card c;
  c.drive.reset();
  c.run_for(500 * kMs);
  const std::size_t before = c.sink.frames();
  const Picos t_next = gf1::OutputGrid(0, 14).time_of(before);
  c.drive.write8(0x0E, 0xC0 | 27);  // 28 voices
  EXPECT_EQ(c.gf1.output_rate_hz(), 22050u);
  const Picos end = 2 * kPicosPerSecond;
  c.machine.run_until(end);
  c.gf1.catch_up();
  const gf1::OutputGrid after(t_next, 28);
  EXPECT_EQ(c.sink.frames(), before + after.count_before(end));
  EXPECT_EQ(c.sink.chunk_rates.front(), 44100u);
  EXPECT_EQ(c.sink.chunk_rates.back(), 22050u);
  // Fewer than 14 is 14; bits 7-6 do not count.
  c.drive.write8(0x0E, 0x05);
  EXPECT_EQ(c.gf1.active_voices(), 14);
  c.drive.write8(0x0E, 0x1F);
  EXPECT_EQ(c.gf1.active_voices(), 32);
}

TEST(Gf1Output, HeardOnlyWithTheConverterRunningAndLineOutOn) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> resets;
    std::uint8_t mix;
    bool heard;
  };
  const Case cases[] = {
      {"power-on", {}, 0x00, false},
      {"released, converter off", {0x00, 0x01}, 0x00, false},
      {"07h straight out of reset", {0x00, 0x07}, 0x00, false},
      {"running with output", {0x00, 0x01, 0x07}, 0x00, true},
      {"line in off only", {0x00, 0x01, 0x07}, 0x01, true},
      {"line out off", {0x00, 0x01, 0x07}, 0x02, false},
      {"both off", {0x00, 0x01, 0x07}, 0x03, false},
      {"converter turned off again", {0x00, 0x01, 0x07, 0x05}, 0x00, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Card c;
    for (std::uint8_t r : k.resets) c.drive.write8(0x4C, r);
    c.drive.mix_control(k.mix);
    c.steady_voice(0, 100, 0xFFF0);
    const std::size_t from = c.sink.frames() + 1;
    c.run_for(10 * kMs);
    EXPECT_EQ(gf1_test::peak(c.sink, from, c.sink.frames()) > 20000, k.heard);
    if (!k.heard) {
      EXPECT_EQ(gf1_test::peak(c.sink, 0, c.sink.frames()), 0);
    }
  }
}

TEST(Gf1Output, FrequencyControlSetsThePlaybackRate) {
  // A looped 64-byte sine: the tone is the sample rate / 64.
  struct Case {
    std::uint16_t fc;
    std::uint8_t active;
    double sample_rate;  // samples of card memory played per second
  };
  const Case cases[] = {
      {194, 0xCD, 97.0 / 512 * 44100},    // 8,354.9 Hz
      {1024, 0xCD, 44100},
      {4097, 0xCD, 2048.0 / 512 * 44100},  // bit 0 ignored
      {1024, 0xDB, 22050},                 // 28 voices: half the output rate
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.fc);
    Card c;
    c.drive.reset();
    c.drive.write8(0x0E, k.active);
    c.drive.mix_control(0x01);
    c.drive.upload(0x3000, gf1_test::sine_bytes(64, 120));
    c.drive.start(0, 0x3000, 0x3040, 0x3000, k.fc, 0xF000, 0x08);
    const std::size_t from = c.sink.frames() + 2;
    c.run_for(2 * kPicosPerSecond);
    const double rate = c.gf1.output_rate_hz();
    const double tone = gf1_test::measured_frequency(c.sink, from, c.sink.frames(), rate);
    EXPECT_NEAR(tone * 64, k.sample_rate, k.sample_rate * 1e-4);
  }
}

// Voice 0 plays a linear ramp (byte i = i) at 1/16 sample per frame and gain
// 1/2, so each frame's output is its position: 8 x frames since the start.
// At gain 1/4 (E000h) a frame adds 4; at twice the step (FC 128) it adds 16.
struct RampCard : Card {
  Picos started_at = 0;
  explicit RampCard(Picos start_at = 0) {
    drive.reset();
    machine.run_until(std::max(start_at, machine.now()));
    drive.mix_control(0x01);
    std::vector<std::uint8_t> ramp(128);
    for (int i = 0; i < 128; ++i) ramp[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    drive.upload(0, ramp);
    drive.start(0, 0, 127, 0, 64, 0xF000, 0x02);
    drive.select(0x00);
    started_at = machine.now();
    machine.out8(0x325, 0x00);  // one-shot, forward: runs from here
  }
  // Index of the first sample at or after t at 44,100 Hz: ceil(t x 44,100 / 10^12).
  static std::size_t first_sample_from(Picos t) {
    return static_cast<std::size_t>((t * 44100 + kPicosPerSecond - 1) / kPicosPerSecond);
  }
  int level(std::size_t n, int per_frame) const {
    return static_cast<int>(n - first_sample_from(started_at)) * per_frame;
  }
  void program_timer_100hz() {
    machine.out8(0x43, 0x34);
    machine.out8(0x40, 0x9B);
    machine.out8(0x40, 0x2E);
  }
};

TEST(Gf1Output, AWriteChangesTheOutputFromTheSampleAtItsOwnMoment) {
  // Each case writes at a chosen moment between two timer interrupts (100 Hz):
  // mid-period, on a sample's moment, one picosecond before and after one.
  const Picos sample_700 = 700 * kPicosPerSecond / 44100;  // floor(700 x 10^12 / 44,100) ps
  const Picos one_second = kPicosPerSecond;               // sample 44,100 falls exactly here
  const struct {
    Picos t;
    std::size_t first_changed;
    Picos voice_start;
  } moments[] = {
      {15 * kMs + 300 * kPicosPerMicro, 675, 0}, {sample_700, 700, 0},
      {sample_700 + 1, 701, 0},                  {one_second, 44100, 990 * kMs},
      {one_second - 1, 44100, 990 * kMs},        {one_second + 1, 44101, 990 * kMs},
  };
  for (const auto& [t, first_changed, voice_start] : moments) {
    SCOPED_TRACE(t);
    for (bool volume : {true, false}) {
      SCOPED_TRACE(volume ? "volume" : "frequency");
      RampCard c(voice_start);
      c.program_timer_100hz();
      c.machine.run_until(t - 2 * kPicosPerMicro);  // select voice and register, then the data at t
      c.drive.select_voice(0);
      c.drive.select(volume ? 0x09 : 0x01);
      ASSERT_EQ(c.machine.now(), t);
      c.machine.out16(0x324, volume ? 0xE000 : 128);
      c.run_for(5 * kMs);
      const std::size_t k = first_changed;
      ASSERT_EQ(k, RampCard::first_sample_from(t));
      ASSERT_GT(c.sink.frames(), k + 10);
      for (std::size_t n = k - 5; n < k + 5; ++n) {
        SCOPED_TRACE(n);
        if (volume) {
          // Same position, gain halved from sample k on.
          EXPECT_EQ(c.sink.left(n), n < k ? c.level(n, 8) : c.level(n, 4));
        } else {
          // Sample k still stands where the old step took it; from there it steps twice as far.
          EXPECT_EQ(c.sink.left(n + 1) - c.sink.left(n), n < k ? 8 : 16);
        }
      }
    }
  }
}

TEST(Gf1Output, AWriteFromTheTimerInterruptTakesEffectAtTheInterruptsMoment) {
  RampCard c;
  Picos written_at = 0;
  int ticks = 0;
  const FarPtr handler = c.machine.register_handler("test_timer", [&](Regs&) {
    if (++ticks == 2) {
      c.drive.select_voice(0);
      c.drive.select(0x09);
      written_at = c.machine.now();
      c.machine.out16(0x324, 0xE000);
    }
    c.machine.out8(0x20, 0x20);
  });
  c.machine.set_vector(0x08, handler);
  c.program_timer_100hz();
  c.run_for(40 * kMs);
  ASSERT_GT(written_at, 15 * kMs);
  const std::size_t k = RampCard::first_sample_from(written_at);
  EXPECT_EQ(c.sink.left(k - 1), c.level(k - 1, 8));
  EXPECT_EQ(c.sink.left(k), c.level(k, 4));
  EXPECT_EQ(c.sink.left(k + 100), c.level(k + 100, 4));
}

// The card brings its mixing up to date only before accesses that can change
// what it plays. Whatever the access, the frames must come out as they would
// if it caught up before every single one.
TEST(Gf1Output, FramesDoNotDependOnWhenTheCardCatchesUp) {
  struct Run : Card {
    bool eager;
    explicit Run(bool e) : eager(e) {}
    void out8(std::uint16_t port, std::uint8_t v) {
      if (eager) gf1.catch_up();
      machine.out8(port, v);
    }
    void write8(std::uint8_t reg, std::uint8_t v) {
      out8(0x323, reg);
      out8(0x325, v);
    }
    void write16(std::uint8_t reg, std::uint16_t v) {
      out8(0x323, reg);
      if (eager) gf1.catch_up();
      machine.out16(0x324, v);
    }
    void at(double ms) { machine.run_until(static_cast<Picos>(ms * static_cast<double>(kMs))); }
  };
  // Each step at its own moment, on voice 0 (a looped sine) or voice 1 (a
  // one-shot ramp that has ended by 10 ms).
  const struct {
    double ms;
    int voice;
    std::function<void(Run&)> act;
  } steps[] = {
      {2.0, 0, [](Run& r) { r.write16(0x01, 1100); }},  // same frequency
      {2.5, 0, [](Run& r) { r.write16(0x01, 1300); }},
      {3.0, 0, [](Run& r) { r.write16(0x09, 0xF000); }},  // same volume
      {3.5, 0, [](Run& r) { r.write16(0x09, 0xE800); }},
      {4.0, 0, [](Run& r) { r.write8(0x0C, 7); }},  // same pan
      {4.5, 0, [](Run& r) { r.write8(0x0C, 2); }},
      {5.0, 0, [](Run& r) { r.write16(0x04, 0x0001); }},  // loop end 80h + ...
      {5.2, 0, [](Run& r) { r.write16(0x05, 0x2000); }},  // ... 10h: a shorter loop
      {5.6, 0, [](Run& r) { r.write16(0x03, 0x0400); }},  // loop start 2
      {6.0, 0, [](Run& r) { r.write16(0x02, 0x0000); }},  // unchanged high word
      {6.5, 0, [](Run& r) {  // the playing loop overwritten
         for (std::uint16_t a = 0; a <= 0x90; ++a) {
           r.write16(0x43, a);
           r.write8(0x44, 0x00);
           r.out8(0x327, static_cast<std::uint8_t>(a * 7));
         }
       }},
      {7.0, 0, [](Run& r) { r.write16(0x0B, 0x0100); }},  // position
      {7.5, 0, [](Run& r) { r.write8(0x06, 0x3F); }},    // ramp rate, start and end: no sound of their own
      {7.6, 0, [](Run& r) { r.write8(0x08, 0xF8); }},
      {8.0, 0, [](Run& r) { r.write8(0x0D, 0x00); }},  // the ramp goes up to F800h at once
      {10.0, 1, [](Run& r) { r.write8(0x00, 0x00); }},  // the ended one-shot starts again from its end
      {11.0, 1, [](Run& r) { r.write16(0x0A, 0x0020); }},
      {11.5, 1, [](Run& r) { r.write16(0x0B, 0x0000); }},
      {12.0, 0, [](Run& r) { r.write8(0x0E, 0xCF); }},  // 16 voices: a new rate
      {13.0, 0, [](Run& r) { r.out8(0x220, 0x03); }},   // line out off
      {14.0, 0, [](Run& r) { r.out8(0x220, 0x01); }},
      {15.0, 0, [](Run& r) { r.write8(0x4C, 0x03); }},  // card interrupts off: still playing
      {16.0, 0, [](Run& r) { r.write8(0x00, 0x03); }},  // stop
  };
  std::vector<std::int16_t> results[2];
  for (bool eager : {true, false}) {
    Run r(eager);
    r.drive.reset();
    r.drive.mix_control(0x01);
    r.drive.upload(0, gf1_test::sine_bytes(256, 100));
    std::vector<std::uint8_t> ramp(200);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::uint8_t>(i - 100);
    r.drive.upload(0x1000, ramp);
    r.at(1.0);
    r.drive.start(0, 0, 255, 0, 1100, 0xF000, 0x08);
    r.drive.start(1, 0x1000, 0x10C7, 0x1000, 3000, 0xF400, 0x00);
    for (const auto& step : steps) {
      r.at(step.ms);
      r.out8(0x322, static_cast<std::uint8_t>(step.voice));
      step.act(r);
    }
    r.at(18.0);
    r.gf1.catch_up();
    results[eager] = r.sink.samples;
  }
  ASSERT_EQ(results[0].size(), results[1].size());
  for (std::size_t i = 0; i < results[0].size(); ++i) ASSERT_EQ(results[0][i], results[1][i]) << "frame " << i / 2;
}

}  // namespace
}  // namespace pc
