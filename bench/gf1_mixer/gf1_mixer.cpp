// How much faster than real time the GF1 mixes: 14 active voices, 8 of them
// playing looped samples at music-like pitches, 60 s of output per iteration.
// The "speed" counter is emulated seconds per host second (goal: at least 500).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/gf1/gf1.h"

namespace {

constexpr pc::Picos kSecond = pc::kPicosPerSecond;

class ChecksumSink : public pc::AudioSink {
 public:
  void on_samples(const std::int16_t* stereo, std::size_t frames, std::uint32_t) override {
    for (std::size_t i = 0; i < 2 * frames; i += 61) checksum += static_cast<std::uint16_t>(stereo[i]);
    this->frames += frames;
  }
  std::uint64_t checksum = 0;
  std::uint64_t frames = 0;
};

struct Rig {
  pc::Machine m;
  pc::Gf1 card{m};
  ChecksumSink sink;

  void write8(std::uint8_t reg, std::uint8_t v) {
    m.out8(0x323, reg);
    m.out8(0x325, v);
  }
  void write16(std::uint8_t reg, std::uint16_t v) {
    m.out8(0x323, reg);
    m.out16(0x324, v);
  }
  void address(std::uint8_t high_reg, std::uint32_t a) {
    write16(high_reg, static_cast<std::uint16_t>(a >> 7));
    write16(static_cast<std::uint8_t>(high_reg + 1), static_cast<std::uint16_t>((a & 0x7F) << 9));
  }

  // Card running with line out on, 14 voices, eight looped samples playing.
  explicit Rig(bool with_sink = true) {
    if (with_sink) card.set_audio_sink(&sink);
    write8(0x4C, 0x00);
    write8(0x4C, 0x01);
    write8(0x0E, 0xCD);
    write8(0x4C, 0x07);
    m.out8(0x220, 0x01);
    std::uint32_t at = 0;
    for (int v = 0; v < 8; ++v) {
      const std::uint32_t length = 3000 + 2500 * static_cast<std::uint32_t>(v);
      for (std::uint32_t i = 0; i < length; ++i) {
        write16(0x43, static_cast<std::uint16_t>(at + i));
        write8(0x44, static_cast<std::uint8_t>((at + i) >> 16));
        const double s = 90 * std::sin(i * 0.05 * (v + 1)) + 20 * std::sin(i * 0.31);
        m.out8(0x327, static_cast<std::uint8_t>(static_cast<std::int8_t>(std::lround(s))));
      }
      m.out8(0x322, static_cast<std::uint8_t>(v));
      write8(0x00, 0x02);
      address(0x0A, at);
      address(0x04, at + length - 1);
      address(0x02, at + length / 3);
      write16(0x01, static_cast<std::uint16_t>(120 + 97 * v));  // 5 to 40 kHz sample rates
      write16(0x09, static_cast<std::uint16_t>(0xE800 + 0x200 * v));
      write8(0x00, 0x08);
      at += length + 1;
    }
  }
};

// 60 s of output per iteration, fetched once per display frame (70 Hz) as a
// front end does; the speed counter is emulated seconds per second.
void mix_60_seconds(benchmark::State& state, Rig& rig) {
  const pc::Picos started = rig.m.now();
  for (auto _ : state) {
    const pc::Picos end = rig.m.now() + 60 * kSecond;
    for (pc::Picos t = rig.m.now(); t < end;) {
      t = std::min(end, t + kSecond / 70);
      rig.m.run_until(t);
      rig.card.catch_up();
    }
  }
  benchmark::DoNotOptimize(rig.sink.checksum);
  state.counters["speed"] =
      benchmark::Counter(pc::picos_to_seconds(rig.m.now() - started), benchmark::Counter::kIsRate);
}

void BM_Mix60Seconds(benchmark::State& state) {
  Rig rig;
  mix_60_seconds(state, rig);
}
BENCHMARK(BM_Mix60Seconds)->Unit(benchmark::kMillisecond);

// The same with a music driver's traffic: at 100 Hz each of the eight voices
// gets its frequency (twice, with seven delay reads between) and its volume,
// so the card catches up before every one of those accesses.
void BM_Mix60SecondsWithDriverWrites(benchmark::State& state) {
  Rig rig;
  std::uint16_t wobble = 0;
  const pc::FarPtr handler = rig.m.register_handler("bench_timer", [&](pc::Regs&) {
    ++wobble;
    for (int v = 0; v < 8; ++v) {
      rig.m.out8(0x322, static_cast<std::uint8_t>(v));
      const auto fc = static_cast<std::uint16_t>(120 + 97 * v + (wobble & 7));
      rig.write16(0x01, fc);
      for (int i = 0; i < 7; ++i) rig.m.in8(0x300);
      rig.write16(0x01, fc);
      rig.write16(0x09, static_cast<std::uint16_t>(0xE800 + 0x200 * v));
    }
    rig.m.out8(0x20, 0x20);
  });
  rig.m.set_vector(0x08, handler);
  rig.m.out8(0x43, 0x34);
  rig.m.out8(0x40, 0x97);
  rig.m.out8(0x40, 0x2E);
  mix_60_seconds(state, rig);
}
BENCHMARK(BM_Mix60SecondsWithDriverWrites)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
