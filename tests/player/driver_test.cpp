// The GF1 driver's register sequences: reset, doubled writes with their delay
// reads, relocation of the ports, and the byte upload.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "tests/player/fuzz/sample_memory_watch.h"
#include "tests/player/rig.h"

namespace player_test {
namespace {

using Regs = std::vector<RegAccess>;

TEST(GusDriver, ResetSequence) {
  Rig rig;
  rig.player.player_init(0x220);
  Regs expected = {W(0, 0x4C, 0x00), W(0, 0x4C, 0x01), W(0, 0x41, 0), W(0, 0x45, 0), W(0, 0x49, 0),
                   W(0, 0x0E, 0xCD), R(0, 0x41),       R(0, 0x49),    R(0, 0x8F)};
  for (int v = 31; v >= 0; --v) {
    expected.push_back(W(v, 0x00, 0x03));
    expected.push_back(W(v, 0x0D, 0x03));
  }
  for (std::uint8_t r : {0x41, 0x49, 0x8F}) expected.push_back(R(0, r));
  expected.push_back(W(0, 0x4C, 0x07));
  for (int v = 0; v < 14; ++v) {
    expected.push_back(W(v, 0x06, 0x3F));
    expected.push_back(W(v, 0x09, 0x0E00));
  }
  EXPECT_EQ(rig.card.regs, expected);
  // The IRQ status port is read once, between the voice count and the first
  // register read; the reset has no delay reads.
  int status_reads = 0, delay_reads = 0;
  for (const PortAccess& p : rig.card.ports) {
    status_reads += p.read && p.port == 0x226;
    delay_reads += p.read && p.port == 0x300;
  }
  EXPECT_EQ(status_reads, 1);
  EXPECT_EQ(delay_reads, 0);
  EXPECT_EQ(rig.card.ports[12].port, 0x226);
}

TEST(GusDriver, DoubledWritesRepeatTheWordAfterSevenDelayReads) {
  Rig rig;
  rig.load(simple_module({{note(0, C4, 1)}}));
  rig.start();
  rig.run_ticks(6);  // the row tick reads the note
  rig.card.clear();
  rig.run_interrupts(1);  // the voice update
  using Access = std::pair<std::uint16_t, std::uint16_t>;  // (port, value); a read of 300h as FFFFh
  auto doubled = [](std::uint8_t reg, std::uint16_t v) {
    std::vector<Access> s = {{0x323, reg}, {0x324, v}};
    for (int i = 0; i < 7; ++i) s.emplace_back(0x300, 0xFFFF);
    s.emplace_back(0x324, v);
    return s;
  };
  // Voice 0: stop, then position 0, end 255 and loop start 16 of the sample
  // at address 0, the frequency of C-4, and the volume (64 at master 32).
  std::vector<Access> expected = {{0x322, 0}, {0x323, 0x00}, {0x325, 0x02}};
  for (auto [reg, v] : {Access{0x0A, 0}, {0x0B, 0}, {0x04, 1}, {0x05, 0xFE00}, {0x02, 0}, {0x03, 0x2000},
                        {0x01, 194}}) {
    auto s = doubled(static_cast<std::uint8_t>(reg), v);
    expected.insert(expected.end(), s.begin(), s.end());
  }
  expected.push_back({0x323, 0x09});
  expected.push_back({0x324, 0xEF00});
  std::vector<Access> got;
  for (const PortAccess& p : rig.card.ports) got.emplace_back(p.port, p.read ? 0xFFFF : p.value);
  ASSERT_GE(got.size(), expected.size());
  got.resize(expected.size());
  EXPECT_EQ(got, expected);
}

TEST(GusDriver, InitMovesEveryPortButTheDelayPort) {
  pc::Machine machine;
  RecordingCard card(machine, 0x240);
  FakeDos dos(machine);
  player::Player player(machine);
  dos.add_file("song.s3m", build(simple_module({{note(0, C4, 1)}})).bytes);
  for (int i = 0; i < 9; ++i) machine.write8(0x1000, static_cast<std::uint16_t>(i), "song.s3m"[i]);
  player.player_init(0x240);
  player.player_load(kNameAt);
  player.player_start();
  machine.run_until(machine.now() + pc::kPicosPerSecond / 2);
  player.player_stop();
  std::set<std::uint16_t> ports;
  for (const PortAccess& p : card.ports) ports.insert(p.port);
  EXPECT_EQ(ports, (std::set<std::uint16_t>{0x240, 0x246, 0x300, 0x342, 0x343, 0x344, 0x345, 0x347}));
  EXPECT_EQ(card.dram[0], 0x80);  // the sample reached the card through the moved DRAM port
}

// The delay's seven reads, left out where they change nothing, take the same
// time, and an event due during them runs at the moment it would read by
// read: on a port no device claims, on the fuzz card's (reads change
// nothing) and, as the reference, on a device that counts its reads.
TEST(GusDriver, ADelayTakesSevenReadsTimeAndEventsFallWhereTheyWould) {
  struct CountingReads : pc::IoDevice {
    int reads = 0;
    std::uint8_t in8(std::uint16_t) override { return static_cast<std::uint8_t>(++reads); }
    void out8(std::uint16_t, std::uint8_t) override {}
  };
  struct Event : pc::Scheduled {
    const pc::Machine& machine;
    pc::Picos due;
    pc::Picos ran_at = pc::kNever;
    Event(const pc::Machine& m, pc::Picos d) : machine(m), due(d) {}
    pc::Picos next_event() const override { return ran_at == pc::kNever ? due : pc::kNever; }
    void run_event(pc::Picos) override { ran_at = machine.now(); }
  };
  enum class Port { kUnclaimed, kFuzzCard, kCounted };
  struct Seen {
    pc::Picos end, event_ran_at;
    int reads;
    bool operator==(const Seen&) const = default;
  };
  auto run = [](Port kind, pc::Picos due_after) {
    pc::Machine m;
    CountingReads counter;
    std::optional<SampleMemoryWatch> watch;
    if (kind == Port::kCounted) m.bus().claim(player::kDelayPort, &counter);
    if (kind == Port::kFuzzCard) watch.emplace(m);
    m.advance(5 * pc::kPortAccessCost + 123);
    const pc::Picos start = m.now();
    Event event(m, start + due_after);
    m.add_scheduled(&event);
    player::GusDriver gus(m);
    gus.delay();
    return Seen{m.now() - start, event.ran_at == pc::kNever ? pc::kNever : event.ran_at - start, counter.reads};
  };
  const pc::Picos c = pc::kPortAccessCost;
  for (pc::Picos due : {pc::Picos{0}, pc::Picos{1}, c - 1, c, c + 1, 3 * c, 6 * c - 1, 6 * c, 6 * c + 1, 7 * c - 1,
                        7 * c, 7 * c + 1, 100 * c}) {
    SCOPED_TRACE(due);
    const Seen reference = run(Port::kCounted, due);
    EXPECT_EQ(reference.reads, player::kDelayReads);
    EXPECT_EQ(reference.end, 7 * c);
    for (Port kind : {Port::kUnclaimed, Port::kFuzzCard})
      EXPECT_EQ(run(kind, due), (Seen{reference.end, reference.event_ran_at, 0}));
  }
}

}  // namespace
}  // namespace player_test
