// A program's frame loop on the emulated PC, to measure how much faster than
// real time the VGA runs: wait for the start of the retrace, flip through the
// start address, clear the draw page with 32-bit stores, while the card scans
// every line out to a frame sink. The "speed" counter is emulated seconds per
// host second (the goal is at least 100).
#include <benchmark/benchmark.h>

#include "platform/bios/video_bios.h"
#include "platform/core/machine.h"
#include "platform/vga/vga.h"

namespace {

class DiscardingSink : public pc::FrameSink {
 public:
  void on_frame(const pc::FrameImage& frame) override { checksum += frame.rgb[frame.rgb.size() / 2]; }
  std::uint64_t checksum = 0;
};

struct Rig {
  pc::Machine m;
  pc::Vga vga{m};
  pc::VideoBios bios{m, vga};
  DiscardingSink sink;
  Rig() { vga.set_frame_sink(&sink); }

  void wait_retrace_start() {
    m.wait_port(0x3DA, 0x08, 0x00);
    m.wait_port(0x3DA, 0x08, 0x08);
  }
  void set_start(std::uint16_t start) {
    m.out16(0x3D4, static_cast<std::uint16_t>(0x0C | (start & 0xFF00)));
    m.out16(0x3D4, static_cast<std::uint16_t>(0x0D | (start << 8)));
  }
};

void report(benchmark::State& state, const Rig& rig, pc::Picos started) {
  double emulated = pc::picos_to_seconds(rig.m.now() - started);
  state.counters["speed"] = benchmark::Counter(emulated, benchmark::Counter::kIsRate);
  state.counters["frames"] = static_cast<double>(rig.vga.frames_completed());
}

// Mode 13h: one page of 64,000 bytes, chain-4.
void BM_Mode13hFrameLoop(benchmark::State& state) {
  Rig rig;
  rig.bios.set_mode(0x13);
  pc::Picos started = rig.m.now();
  std::uint32_t colour = 0;
  for (auto _ : state) {
    rig.wait_retrace_start();
    rig.set_start(0);
    colour += 0x01010101;
    rig.m.fill32(0xA000, 0, colour, 16000);
  }
  report(state, rig, started);
}
BENCHMARK(BM_Mode13hFrameLoop)->Unit(benchmark::kMicrosecond);

// The unchained 320x240 tweak: two pages, each cleared through all four planes.
void BM_UnchainedFrameLoop(benchmark::State& state) {
  Rig rig;
  rig.bios.set_mode(0x13);
  rig.m.out16(0x3C4, 0x0604);  // chain-4 off
  rig.m.out16(0x3C4, 0x0F02);  // all planes
  rig.m.out16(0x3D4, 0xE317);  // byte mode
  rig.m.out16(0x3D4, 0x0014);  // doubleword off
  pc::Picos started = rig.m.now();
  std::uint16_t page = 0;
  for (auto _ : state) {
    rig.wait_retrace_start();
    rig.set_start(page);
    page ^= 0x5140;
    rig.m.fill32(static_cast<std::uint16_t>(0xA000 + (page >> 4)), 0, 0x01010202, 0x5140 / 4);
  }
  report(state, rig, started);
}
BENCHMARK(BM_UnchainedFrameLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
