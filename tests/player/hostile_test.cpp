// Broken modules: truncated, with counts beyond the tables, wild parapointers,
// bad orders and bad events. None may make the player read or write outside
// its tables, its pattern block, its sample buffer or the card's memory, or
// hang; each loads what fits and leaves the rest silent.
#include <gtest/gtest.h>

#include <functional>

#include "player/data_layout.h"
#include "tests/player/hostile_play.h"

namespace player_test {
namespace {

using player::Player;

constexpr int kInterrupts = 500;  // five seconds of playing

// The sound module that the broken ones start from. Its two instruments take 257 and 301 bytes of
// sample memory, one more than each sample's length, and many checks below count on these sizes.
// Pattern 1 sets speed 3 with A03, which matters where rows are counted.
ModuleSpec base_module() {
  ModuleSpec desc = simple_module({
      {note(0, C4, 1).fx('H', 0x48), note(1, E4, 2).vol(50), note(2, G4, 1).fx('J', 0x37)},
      {at(0).fx('D', 0x04), at(1).fx('G', 0x20), note(3, C5, 2).fx('Q', 0x02)},
      {note(0, A4, 1).fx('O', 0x01), at(2).fx('S', 0xC3)},
  });
  InstrumentSpec one_shot;
  for (int i = 0; i < 300; ++i) one_shot.data.push_back(static_cast<std::uint8_t>(128 + (i % 40) - 20));
  one_shot.c4_speed = 16000;
  desc.instruments.push_back(one_shot);
  desc.patterns.push_back(PatternSpec{{{note(4, C3, 2).fx('A', 0x03)}, {at(4).fx('E', 0x10)}}, {}, {}});
  desc.orders = {0, 1, 0, 0xFF, 0xFF};
  return desc;
}

// Writes the low byte first, as the file format stores words: 8000h becomes 00h, 80h. Both bytes
// must lie inside the vector.
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// The module is made only when the case runs. An empty setup or check is allowed, since run tests
// both before calling them.
struct Case {
  const char* name;
  std::function<std::vector<std::uint8_t>()> make;
  std::function<void(Rig&)> setup;  // failure injection before the load
  std::function<void(const Rig&)> check;
};

// Each case gets its own rig, so injected failures and DOS counters do not carry over. Setup must
// come before play_hostile, because the load makes the allocations and seeks that are to fail. The
// check sees the player after it was stopped.
void run(const Case& c) {
  Rig rig;
  if (c.setup) c.setup(rig);
  std::vector<std::string> faults = play_hostile(rig, c.make(), kInterrupts);
  EXPECT_TRUE(faults.empty()) << c.name << ": " << (faults.empty() ? "" : faults[0]);
  if (c.check) c.check(rig);
}

// Built once and shared. The offsets it records fit the copies that base_bytes returns, which is
// what lets the cases cut or patch at a known field.
const Built& base() {
  static const Built built = build(base_module());
  return built;
}
std::vector<std::uint8_t> base_bytes() { return base().bytes; }
std::function<std::vector<std::uint8_t>()> truncated(std::size_t n) {
  return [n] {
    std::vector<std::uint8_t> b = base_bytes();
    // The minimum keeps resize from growing the file with zeros when n lies past its end.
    b.resize(std::min(n, b.size()));
    return b;
  };
}
// Changes finished bytes, for values that the builder would not write by itself; positions come
// from base().
std::function<std::vector<std::uint8_t>()> patched(std::function<void(std::vector<std::uint8_t>&)> patch) {
  return [patch] {
    std::vector<std::uint8_t> b = base_bytes();
    patch(b);
    return b;
  };
}
// Changes the description and builds again, so the file's layout may move and offsets from base()
// need not fit the result.
std::function<std::vector<std::uint8_t>()> from_spec(std::function<void(ModuleSpec&)> edit) {
  return [edit] {
    ModuleSpec desc = base_module();
    edit(desc);
    return build(desc).bytes;
  };
}

void not_loaded(const Rig& rig) {
  EXPECT_EQ(rig.player.song().tick_step, 0u);
  EXPECT_EQ(rig.player.rows_read(), 0u);
  EXPECT_EQ(rig.dos.blocks.size(), 1u);  // only the player's own data
}

// Cuts the file at successively later places, from nothing at all to one byte short. Below a full
// header of 96 bytes nothing is loaded; from there on the player keeps what it could read. An
// instrument whose header is cut is absent, while one with a header but no sample data is silent.
TEST(HostileModules, TruncatedFiles) {
  const Built& b = base();
  for (const Case& c : {
           Case{"empty", truncated(0), {}, not_loaded},
           Case{"half a header", truncated(50), {}, not_loaded},
           Case{"header only", truncated(96), {}, {}},
           Case{"in the order list", truncated(98), {}, {}},
           Case{"in the instrument pointers", truncated(b.instrument_pointers_at + 1), {}, {}},
           Case{"in a sample header", truncated(b.instrument_at[1] + 40), {},
                [](const Rig& r) { EXPECT_EQ(r.player.instrument(1), Player::Instrument::kAbsent); }},
           Case{"in a pattern's length", truncated(b.pattern_at[0] + 1), {}, {}},
           Case{"in a pattern", truncated(b.pattern_at[0] + 30), {},
                [](const Rig& r) { EXPECT_EQ(r.player.pattern_offset(1), 28u); }},
           Case{"in a sample", truncated(b.sample_at[0] + 100), {},
                [](const Rig& r) {
                  // The 100 bytes left of the first sample plus one. The second sample lies past
                  // the cut, so its instrument has a header but no sound.
                  EXPECT_EQ(r.player.dram_next_address(), 101u);
                  EXPECT_EQ(r.player.instrument(1), Player::Instrument::kSilent);
                }},
           Case{"one byte short", truncated(b.bytes.size() - 1), {}, {}},
       })
    run(c);
}

TEST(HostileModules, ShortReadsAnywhere) {
  // Here the file is whole but DOS stops delivering after n bytes in total, counted over all
  // reads, so the load breaks off at other points than with a truncated file. The step of 61
  // samples the length without trying each byte.
  for (std::size_t n = 0; n < base().bytes.size(); n += 61) {
    Rig rig;
    rig.dos.bytes_left_to_serve = static_cast<std::int64_t>(n);
    std::vector<std::string> faults = play_hostile(rig, base_bytes(), 200);
    EXPECT_TRUE(faults.empty()) << "after " << n << " bytes: " << (faults.empty() ? "" : faults[0]);
  }
}

TEST(HostileModules, CountsBeyondTheTables) {
  for (const Case& c : {
           Case{"300 orders", from_spec([](ModuleSpec& s) { s.orders.assign(300, 1); s.orders[0] = 0; }), {},
                [](const Rig& r) {
                  // The table holds 256 of the 300 orders, yet the pointers behind them must be
                  // found by the file's own count.
                  EXPECT_EQ(r.player.order_count(), 256);
                  EXPECT_GT(r.player.pattern_offset(1), 64u);  // the pattern pointers were found past the orders
                  EXPECT_GT(r.player.rows_read(), 0u);
                }},
           Case{"order count 0", from_spec([](ModuleSpec& s) { s.order_count = 0; }), {},
                [](const Rig& r) { EXPECT_GT(r.player.rows_read(), 0u); }},
           Case{"order count 1", from_spec([](ModuleSpec& s) { s.order_count = 1; }), {}, {}},
           Case{"order count FFFFh", from_spec([](ModuleSpec& s) { s.order_count = 0xFFFF; }), {}, {}},
           Case{"101 instruments", from_spec([](ModuleSpec& s) {
                  // resize adds 99 small instruments to the two of the base module, one more than
                  // the player's limit of 100.
                  InstrumentSpec small;
                  small.data.assign(16, 100);
                  s.instruments.resize(101, small);
                }), {},
                [](const Rig& r) {
                  EXPECT_EQ(r.player.instrument_count(), 100);
                  EXPECT_GT(r.player.pattern_offset(1), 64u);
                  // The base samples and 98 small ones of 16 + 1 bytes: 257 + 301 + 1666 = 2224.
                  // The 101st instrument adds nothing.
                  EXPECT_EQ(r.player.dram_next_address(), 257u + 301u + 98u * 17u);
                }},
           Case{"instrument count FFFFh", from_spec([](ModuleSpec& s) { s.instrument_count = 0xFFFF; }), {}, {}},
           Case{"200 patterns", from_spec([](ModuleSpec& s) { s.patterns.resize(200, s.patterns[1]); }), {},
                [](const Rig& r) { EXPECT_EQ(r.player.pattern_count(), 199); }},
           Case{"pattern count FFFFh", from_spec([](ModuleSpec& s) { s.pattern_count = 0xFFFF; }), {}, {}},
       })
    run(c);
}

// Pointers and lengths that lead past the end of the file, and sizes above the player's limits. A
// lost header leaves the instrument absent, lost sample data leaves it silent, and a pattern that
// cannot be read takes no room. A sample of 65,000 bytes is cut to 64,000, hence the 64001 in its
// check.
TEST(HostileModules, WildParapointersAndLengths) {
  const Built& b = base();
  for (const Case& c : {
           Case{"sample header pointer FFFFh", patched([&b](auto& f) { put16(f, b.instrument_pointers_at, 0xFFFF); }),
                {},
                [](const Rig& r) {
                  EXPECT_EQ(r.player.instrument(0), Player::Instrument::kAbsent);
                  EXPECT_EQ(r.ch(0).period, 0);  // its notes are skipped
                }},
           Case{"pattern pointer FFFFh", patched([&b](auto& f) { put16(f, b.pattern_pointers_at, 0xFFFF); }), {},
                [](const Rig& r) { EXPECT_EQ(r.player.pattern_offset(1), 0u); }},
           Case{"sample data pointer FFFFFFh", patched([&b](auto& f) {
                  // The sample data pointer has 24 bits, its high byte at 0Dh and its low word at
                  // 0Eh, and counts paragraphs, so FFFFFFh points some 268 million bytes into the
                  // file.
                  f[b.instrument_at[0] + 0x0D] = 0xFF;
                  put16(f, b.instrument_at[0] + 0x0E, 0xFFFF);
                }), {},
                [](const Rig& r) {
                  EXPECT_EQ(r.player.instrument(0), Player::Instrument::kSilent);
                  EXPECT_EQ(r.ch(0).voice_mode, 0x02);  // its notes leave the voice stopped
                }},
           Case{"sample length FFFFFFFFh", patched([&b](auto& f) {
                  // Fills the four bytes of the length. The expected total is the same as for the
                  // intact file, so only the 300 bytes really there may count.
                  for (int i = 0; i < 4; ++i) f[b.instrument_at[1] + 0x10 + i] = 0xFF;
                }), {},
                [](const Rig& r) { EXPECT_EQ(r.player.dram_next_address(), 257u + 301u); }},
           Case{"sample of 65,000 bytes", from_spec([](ModuleSpec& s) { s.instruments[1].data.assign(65000, 7); }), {},
                [](const Rig& r) { EXPECT_EQ(r.player.dram_next_address(), 257u + 64001u); }},
           Case{"pattern length FFFFh", patched([&b](auto& f) { put16(f, b.pattern_at[0], 0xFFFF); }), {}, {}},
           Case{"patterns over 64 KB", from_spec([](ModuleSpec& s) {
                  // Two patterns of 40,000 bytes exceed the 64 KB pattern block. Equal offsets for
                  // 1 and 2 show that the second takes no space.
                  std::vector<std::uint8_t> big(40000, 0);
                  s.patterns[0] = PatternSpec{{}, big, {}};
                  s.patterns[1] = PatternSpec{{}, big, {}};
                }), {},
                [](const Rig& r) {
                  EXPECT_EQ(r.player.pattern_offset(1), 40002u);
                  EXPECT_EQ(r.player.pattern_offset(2), 40002u);  // the second does not fit: empty
                }},
           Case{"loop begin past the end", from_spec([](ModuleSpec& s) { s.instruments[0].loop_begin = 60000; }), {}, {}},
       })
    run(c);
}

TEST(HostileModules, BadOrdersAndEvents) {
  for (const Case& c : {
           // At 50 ticks a second and 6 ticks a row, the 500 interrupts make 250 ticks and so 41
           // full rows. The run ends within the first 64 rows, before pattern 1 could change the
           // speed.
           Case{"orders naming no pattern", from_spec([](ModuleSpec& s) { s.orders = {0xFE, 250, 1, 0xFF, 0, 0xFF, 0xFF}; }),
                {}, [](const Rig& r) { EXPECT_EQ(r.player.rows_read(), 41u); }},  // rows go on through empty entries
           Case{"bad events", from_spec([](ModuleSpec& s) {
                  s.patterns[0].rows = {{note(20, C4, 1), note(0, C4, 99), note(1, 0x4D, 1), note(2, C4, 1).vol(200),
                                         at(3).fx_raw(0xFF, 0xFF)}};
                }), {},
                [](const Rig& r) {
                  EXPECT_EQ(r.ch(0).period, 0);  // instrument 99: skipped
                  EXPECT_EQ(r.ch(1).period, 0);  // semitone 13: skipped
                  EXPECT_EQ(r.ch(2).volume, 200);
                  // The volume is kept as written, but the card's volume is a 12-bit value in the
                  // upper bits of a word, so FFF0h is the loudest it can get.
                  EXPECT_EQ(r.ch(2).volume_word, 0xFFF0);
                }},
           Case{"rows without an end", from_spec([](ModuleSpec& s) {
                  // Each event is 20h (note and instrument follow, channel 0) with its two bytes,
                  // and no 0 byte ends the row, so only the pattern's length can stop the reader.
                  // The next case ends inside an event: A0h promises a note, an instrument and an
                  // effect, but only the note byte is there.
                  std::vector<std::uint8_t> raw;
                  for (int i = 0; i < 10; ++i) raw.insert(raw.end(), {0x20, C4, 1});
                  s.patterns[0] = PatternSpec{{}, raw, {}};
                }), {}, {}},
           Case{"event cut short by the pattern's end",
                from_spec([](ModuleSpec& s) { s.patterns[0] = PatternSpec{{}, std::vector<std::uint8_t>{0xA0, C4}, {}}; }),
                {}, [](const Rig& r) { EXPECT_EQ(r.ch(0).period, 0); }},
           Case{"C4 speed 0 and 8000h", from_spec([](ModuleSpec& s) {
                  // A period is inversely proportional to the C4 speed, so 0 has no finite result;
                  // channel 0, which plays this instrument, is expected at the limit of 7FFFh.
                  s.instruments[0].c4_speed = 0;
                  s.instruments[1].c4_speed = 0x8000;
                }), {}, [](const Rig& r) { EXPECT_EQ(r.ch(0).period, 0x7FFF); }},
           Case{"speed 0, tempo 255", from_spec([](ModuleSpec& s) { s.speed = 0; s.tempo = 255; }), {},
                [](const Rig& r) { EXPECT_EQ(r.player.rows_read(), 64u + 145u); }},  // speed 1, then A03 from order 1
           Case{"jumps past the order list", from_spec([](ModuleSpec& s) { s.patterns[1].rows[1].push_back(at(5).fx('B', 0xFF)); }),
                {}, {}},
       })
    run(c);
}

// The numbers rely on the order in which the player asks DOS: allocation 0 is its own data, 1 the
// pattern block, 2 the sample buffer. A change of that order in the loader moves the failures to
// other cases.
TEST(HostileModules, FailuresOfDos) {
  for (const Case& c : {
           Case{"no memory for the player's data", base_bytes, [](Rig& r) { r.dos.fail_allocation_number = 0; },
                [](const Rig& r) {
                  EXPECT_EQ(r.dos.calls.size(), 1u);  // the module is not even opened
                  EXPECT_EQ(r.player.rows_read(), 0u);
                }},
           Case{"no pattern block", base_bytes, [](Rig& r) { r.dos.fail_allocation_number = 1; },
                [](const Rig& r) {
                  EXPECT_EQ(r.player.dram_next_address(), 257u + 301u);  // the samples still load
                  EXPECT_EQ(r.ch(0).period, 0);
                }},
           Case{"no sample buffer", base_bytes, [](Rig& r) { r.dos.fail_allocation_number = 2; },
                [](const Rig& r) {
                  EXPECT_EQ(r.player.dram_next_address(), 0u);
                  EXPECT_EQ(r.player.instrument(0), Player::Instrument::kSilent);
                }},
           Case{"a sample's seek fails", base_bytes, [](Rig& r) { r.dos.fail_seek_number = 4; },  // after 2 headers, 2 patterns
                [](const Rig& r) {
                  EXPECT_EQ(r.player.instrument(0), Player::Instrument::kSilent);
                  // The first sample took no space, so the second one's 300 + 1 bytes start at
                  // address 0.
                  EXPECT_EQ(r.player.dram_next_address(), 301u);
                }},
       })
    run(c);
}

// Each sample takes 64,001 bytes, so 16 of them fill 1,024,016 of the 1,048,576 bytes. The 17th
// gets the remaining 24,560 and still counts as loaded; the 18th finds no room and stays silent.
TEST(HostileModules, SampleMemoryRunsFull) {
  ModuleSpec desc = base_module();
  InstrumentSpec big;
  big.data.assign(64000, 200);
  desc.instruments.assign(18, big);
  Rig rig;
  rig.card.record = false;
  std::vector<std::string> faults = play_hostile(rig, build(desc).bytes, 50);
  // The message is evaluated only when the expectation fails, so faults[0] exists whenever it is
  // read.
  EXPECT_TRUE(faults.empty()) << faults[0];
  EXPECT_EQ(rig.player.dram_next_address(), 1u << 20);  // the 17th is cut to what fits
  EXPECT_EQ(rig.player.instrument(16), Player::Instrument::kLoaded);
  EXPECT_EQ(rig.player.instrument(17), Player::Instrument::kSilent);
}

}  // namespace
}  // namespace player_test
