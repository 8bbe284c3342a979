// The driver's sample upload on the real card: taken in runs where the card
// allows it, it leaves what the byte-wise port writes leave, at the same
// moments (sample memory, registers, clock, the interrupts between the writes
// and the sound of a voice playing meanwhile).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/machine.h"
#include "platform/gf1/gf1.h"
#include "player/gus_driver.h"
#include "tests/player/fuzz/sample_memory_watch.h"

namespace player_test {
namespace {

struct Collected : pc::AudioSink {
  std::vector<std::int16_t> samples;
  void on_samples(const std::int16_t* stereo, std::size_t frames, std::uint32_t) override {
    samples.insert(samples.end(), stereo, stereo + 2 * frames);
  }
};

struct Seen {
  pc::Picos at;
  std::uint8_t register_select;
  bool operator==(const Seen&) const = default;
};

// A device with events at given moments that notes, at each, the clock and
// the sum of the sample memory's first 4 KB (how far the upload has come).
struct Probe : pc::Scheduled {
  const pc::Machine& machine;
  const pc::Gf1& card;
  std::vector<pc::Picos> moments;  // in order
  std::size_t next = 0;
  std::vector<std::pair<pc::Picos, std::uint32_t>> seen;
  Probe(const pc::Machine& m, const pc::Gf1& c) : machine(m), card(c) {}
  pc::Picos next_event() const override { return next < moments.size() ? moments[next] : pc::kNever; }
  void run_event(pc::Picos) override {
    std::uint32_t sum = 0;
    for (std::uint32_t a = 0; a < 4096; ++a) sum += card.sample_memory().read(a);
    seen.emplace_back(machine.now(), sum);
    ++next;
  }
};

// A machine with the card and the timer running at `divisor`, its interrupt
// noting the moment and the selected register (one port read of its own).
struct UploadBench {
  pc::Machine machine;
  pc::Gf1 card{machine};
  player::GusDriver gus{machine};
  Collected sound;
  std::vector<Seen> interrupts;
  Probe probe{machine, card};

  UploadBench(bool byte_by_byte, std::uint16_t divisor) {
    // A register log makes the card see each write: the driver's port path.
    if (byte_by_byte) card.set_register_log([](const std::string&) {});
    card.set_audio_sink(&sound);
    machine.set_vector(8, machine.register_handler("tick", [this](pc::Regs&) {
      interrupts.push_back(Seen{machine.now(), machine.in8(0x323)});
      machine.out8(0x20, 0x20);
    }));
    machine.out8(0x43, 0x34);
    machine.out8(0x40, static_cast<std::uint8_t>(divisor));
    machine.out8(0x40, static_cast<std::uint8_t>(divisor >> 8));
    gus.reset();
    gus.set_mix(0x00);  // line out on
  }
  // A probe event `accesses` port accesses from now, moved by `picos`.
  void probe_at(int accesses, int picos) {
    probe.moments.push_back(machine.now() + static_cast<pc::Picos>(accesses) * pc::kPortAccessCost +
                            static_cast<pc::Picos>(picos));
    machine.add_scheduled(&probe);
  }
  // Voice 0 plays forwards through the first 4 KB, loud, faster than the
  // bytes arrive.
  void play_voice() {
    gus.select_voice(0);
    gus.set_voice_addresses(0, 0, 0x0FFF, 0);
    gus.write16(player::gus_reg::kFrequency, 0x4000);
    gus.write16(player::gus_reg::kVolume, 0xF000);
    gus.write8(player::gus_reg::kVoiceControl, 0x00);
  }
  std::uint16_t read16(std::uint8_t reg) {
    machine.out8(0x323, reg);
    return machine.in16(0x324);
  }
};

TEST(GusUpload, RunsLeaveWhatTheByteWiseWritesLeaveAtTheSameMoments) {
  struct Case {
    std::uint32_t address, count;
    std::uint16_t divisor;  // the timer's: 6 is about one interrupt per byte's five writes
    bool voice_playing;
    int probe_accesses = 0, probe_picos = 0;  // a probe event that far into the upload
  };
  std::vector<Case> cases = {
      {0, 5000, 0, false},          // the slowest timer: long runs
      {0x12345, 3000, 100, false},  // an interrupt every 17 bytes or so
      {0xFFFF0, 40, 7, false},      // past the megabyte: wraps to address 0 (and its guard copy)
      {0x1FFFF0, 40, 9, false},     // address bits above the megabyte reach the high register
      {0, 2000, 0, true},           // a voice plays the bytes as they arrive: byte by byte
      {0, 2000, 50, true},
      {0, 0, 50, false},
  };
  // Runs cut by interrupts at every one of a byte's five writes (from 3 on:
  // a faster timer would outrun its own two-access interrupt).
  for (std::uint16_t d = 3; d <= 40; ++d) cases.push_back({0x100, 300, d, false});
  // An event at, just before and just after each of the first writes' moments.
  for (int accesses = 1; accesses <= 12; ++accesses)
    for (int picos : {-1, 0, 1}) cases.push_back({0, 20, 0, false, accesses, picos});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "address " << c.address << " count " << c.count << " divisor " << c.divisor
                                    << (c.voice_playing ? " playing" : "") << " probe " << c.probe_accesses << " "
                                    << c.probe_picos);
    std::vector<std::uint8_t> samples(c.count);
    for (std::uint32_t i = 0; i < c.count; ++i) samples[i] = static_cast<std::uint8_t>(i * 37 + (i >> 8));
    UploadBench bytes(true, c.divisor), runs(false, c.divisor);
    for (UploadBench* b : {&bytes, &runs}) {
      if (c.voice_playing) b->play_voice();
      if (c.probe_accesses) b->probe_at(c.probe_accesses, c.probe_picos);
      b->gus.upload(c.address, samples.data(), c.count);
    }
    EXPECT_EQ(runs.probe.seen, bytes.probe.seen);
    EXPECT_EQ(runs.probe.seen.size(), c.probe_accesses ? 1u : 0u);
    EXPECT_EQ(runs.machine.now(), bytes.machine.now());
    EXPECT_EQ(runs.interrupts, bytes.interrupts);
    EXPECT_EQ(runs.machine.in8(0x323), bytes.machine.in8(0x323));
    EXPECT_EQ(runs.read16(0x43), bytes.read16(0x43));
    EXPECT_EQ(runs.read16(0x44) & 0xFF00, bytes.read16(0x44) & 0xFF00);  // 8-bit: the high byte reads it
    for (std::uint32_t a = 0; a < pc::gf1::SampleMemory::kSize; ++a)
      ASSERT_EQ(runs.card.sample_memory().read(a), bytes.card.sample_memory().read(a)) << a;
    EXPECT_EQ(runs.card.sample_memory().samples()[pc::gf1::SampleMemory::kSize],
              bytes.card.sample_memory().samples()[pc::gf1::SampleMemory::kSize]);
    for (UploadBench* b : {&bytes, &runs}) b->card.catch_up();
    EXPECT_EQ(runs.sound.samples, bytes.sound.samples);
    if (c.voice_playing) {
      EXPECT_TRUE(std::any_of(bytes.sound.samples.begin(), bytes.sound.samples.end(), [](int v) { return v != 0; }));
    }
  }
  // The bytes arrived, the top bit flipped, wrapping at the megabyte.
  UploadBench b(false, 0);
  const std::uint8_t tail[] = {0x00, 0x7F, 0x80, 0xFF};
  b.gus.upload(0xFFFFE, tail, 4);
  EXPECT_EQ(b.card.sample_memory().read(0xFFFFE), 0x80);
  EXPECT_EQ(b.card.sample_memory().read(0xFFFFF), 0xFF);
  EXPECT_EQ(b.card.sample_memory().read(0), 0x00);
  EXPECT_EQ(b.card.sample_memory().read(1), 0x7F);
  EXPECT_EQ(b.card.sample_memory().samples()[pc::gf1::SampleMemory::kSize], 0);
}

TEST(GusUpload, TheCardRefusesRunsItMustSeeWriteByWrite) {
  pc::Machine machine;
  pc::Gf1 card(machine);
  player::GusDriver gus(machine);
  gus.reset();
  const std::uint8_t bytes[] = {1, 2, 3};
  EXPECT_FALSE(card.upload_run(0x240, 0, bytes, 3, 0));  // not its ports
  card.set_register_log([](const std::string&) {});
  EXPECT_FALSE(card.upload_run(0x220, 0, bytes, 3, 0));  // each write logged
  card.set_register_log(nullptr);
  gus.select_voice(0);
  gus.write8(player::gus_reg::kVoiceControl, 0x00);
  EXPECT_FALSE(card.upload_run(0x220, 0, bytes, 3, 0));  // a voice reads sample memory as it plays
  EXPECT_EQ(card.sample_memory().read(0), 0);
  gus.write8(player::gus_reg::kVoiceControl, 0x03);
  EXPECT_TRUE(card.upload_run(0x220, 0, bytes, 3, 0));
  EXPECT_EQ(card.sample_memory().read(2), 3);
}

// The fuzz target's card counts a run's addresses as it counts the bytes
// one by one: past the megabyte, and wrapping at the 24 bits the address
// registers hold.
TEST(GusUpload, TheFuzzCardCountsRunsAsItCountsBytes) {
  struct Case {
    std::uint32_t address, count;
    int outside;
    std::int64_t highest;
  };
  for (const Case& c : std::vector<Case>{{0, 100, 0, 99},
                                         {0xFFFF0, 0x20, 16, 0xFFFFF},
                                         {0x100000, 10, 10, -1},
                                         {0xFFFFF0, 0x20, 16, 15},
                                         {0x1FFFFF0, 0x20, 16, 15},  // bits above 24 are not kept
                                         {0, 0, 0, -1}}) {
    SCOPED_TRACE(testing::Message() << "address " << c.address << " count " << c.count);
    std::vector<std::uint8_t> samples(c.count, 7);
    pc::Machine by_runs, by_bytes;
    SampleMemoryWatch run_card(by_runs), byte_card(by_bytes);
    player::GusDriver(by_runs).upload(c.address, samples.data(), c.count);
    player::GusDriver byte_driver(by_bytes);
    for (std::uint32_t i = 0; i < c.count; ++i) byte_driver.upload_byte(c.address + i, 7);
    EXPECT_EQ(byte_card.dram_writes_outside, c.outside);
    EXPECT_EQ(byte_card.highest_dram_address, c.highest);
    EXPECT_EQ(run_card.dram_writes_outside, c.outside);
    EXPECT_EQ(run_card.highest_dram_address, c.highest);
    EXPECT_EQ(by_runs.now(), by_bytes.now());
  }
}

}  // namespace
}  // namespace player_test
