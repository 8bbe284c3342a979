// Batches of stores against the same stores made one at a time: how the
// machine cuts a batch into stretches for the video device, at its window,
// its horizon and the events, and keeps RAM and the clock as single stores do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/machine.h"
#include "tests/platform/support/store_batches.h"

namespace pc {
namespace {

using Log = std::vector<std::string>;

// Eight bytes a step (the device's bytes are checksummed at every line drawn): any
// one word that differs gives another sum. `bytes` holds whole words.
std::uint64_t checksum(const std::vector<std::uint8_t>& bytes) {
  // The constants are those of the 64-bit FNV-1a hash, applied to words instead of bytes.
  // Multiplying by an odd number can be undone modulo 2^64, so two sums that differ after one word
  // stay different as long as the later words are equal.
  std::uint64_t h = 14695981039346656037u;
  const std::uint8_t* p = bytes.data();
  // A tail shorter than eight bytes would be left out. The buffers summed here, 0x20000 bytes of
  // video memory and the whole RAM, have none.
  for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t w;
    // Copying avoids reading bytes through a pointer of another type. The word follows the host's
    // byte order, so sums are only good for comparing within one run.
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 1099511628211u;
  }
  return h;
}

// A video device as the machine sees one: a window of bytes, scan lines that
// start every `line_period` from `first_line` and show the bytes as they are
// at their start (so a store at or after a line's start waits until the
// device has drawn the line: its horizon), and IRQ 3 at the moments in
// `irqs`. Drawing a line logs the bytes' checksum, and every store is logged
// with its moment; so is any store the machine breaks its word for (one at
// or past the horizon or the next event).
class FakeVideo : public MemoryDevice, public Scheduled {
 public:
  // Hooks the device into the machine both as video memory and as a source of events. It keeps
  // references to the machine and the log, so both must outlive it.
  FakeVideo(Machine& m, Log& log) : m_(m), log_(log) {
    m_.memory().map_video(this);
    m_.add_scheduled(this);
  }
  ~FakeVideo() override { m_.memory().map_video(nullptr); }

  // A size of 0 closes the window. The bytes already stored stay as they are, and because they are
  // kept by offset into the window, moving it does not move them.
  void open_window(std::uint32_t first, std::uint32_t size) { set_window(first, size); }
  void start_lines(Picos first_line, Picos line_period) {
    next_line_ = first_line;
    line_period_ = line_period;
    // From here on the machine must ask for bring_up_to_date() before it makes a store at or after
    // the first line's start.
    set_store_horizon(next_line_);
  }
  // The moments must be in ascending order, as next_event() reports the front one only. The
  // machine is told to look again because the next event changes here outside run_event().
  void raise_irqs_at(std::vector<Picos> irqs) {
    irqs_ = std::move(irqs);
    m_.reschedule();
  }

  std::uint8_t mem_read8(std::uint32_t) override { return 0xFF; }
  void bring_up_to_date() override {
    // The call itself is logged, so a batch must ask for it at the same moments as single stores
    // do, not merely draw the same lines.
    log_.push_back("brought up to date at " + std::to_string(m_.now()));
    catch_up(m_.now());
  }
  // A single store is treated as store 0 of a stretch, so it is held to the same limits as a
  // batch.
  void mem_write8(std::uint32_t offset, std::uint8_t value) override { store(offset, value, stretch_store(0)); }
  // The clock stands at the start of the stretch during the whole call, so each store's moment is
  // worked out from its number. `s.first + k` counts within the whole batch, while `k` counts
  // within this stretch.
  void mem_store(const StoreStretch& s) override {
    for (std::uint32_t k = 0; k < s.count; ++k) {
      const Picos at = stretch_store(k);
      store(s.window_offset(k), s.batch.at(s.first + k).value, at);
    }
  }
  // Each doubleword takes the time of one store, so its four bytes share one moment. They go out
  // low byte first: 0x12345678 is stored as 78, 56, 34, 12 at rising offsets.
  void mem_fill32(std::uint32_t offset, std::uint32_t value, std::uint32_t count) override {
    for (std::uint32_t k = 0; k < count; ++k) {
      const Picos at = stretch_store(k);
      for (std::uint32_t b = 0; b < 4; ++b) store(offset + 4 * k + b, static_cast<std::uint8_t>(value >> (8 * b)), at);
    }
  }

  Picos next_event() const override { return irqs_.empty() ? kNever : irqs_.front(); }
  // Lines due by now are drawn first, while the bytes are still as the stores before the event
  // left them. The moment then leaves the list, or next_event() would go on reporting it.
  void run_event(Picos now) override {
    catch_up(now);
    irqs_.erase(irqs_.begin());
    m_.pic().raise(3);
  }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  // Logs the full address, so offset 0x0010 in a window at 0xB8000 reads B8010. A store that falls
  // outside the window adds a second entry.
  void store(std::uint32_t offset, std::uint8_t value, Picos at) {
    char line[80];
    std::snprintf(line, sizeof line, "device %05X %02X at %llu", window_first() + offset, value,
                  static_cast<unsigned long long>(at));
    log_.push_back(line);
    if (offset >= window_size()) log_.push_back("outside the window");
    // The mask keeps the index inside the 0x20000 bytes even for an offset beyond the window,
    // which the log has already noted.
    bytes_[offset & 0x1FFFF] = value;
  }
  // The moment of store k of a stretch that begins now, which must come
  // before the horizon and the next event.
  Picos stretch_store(std::uint32_t k) {
    const Picos at = m_.now() + k * kVideoMemoryCost;
    // Both limits are exclusive. With a line starting 20 stores from now, stores 0 to 19 may come
    // in this stretch and store 20 must wait; with one starting a picosecond after store 7 begins,
    // store 7 may still come.
    if (at >= store_horizon() || at >= m_.next_event()) {
      log_.push_back("store " + std::to_string(k) + " of a stretch at " + std::to_string(at) + " is too late");
      // The line is still drawn before the late store lands, so the log goes on in the right order
      // after the complaint.
      catch_up(at);
    }
    return at;
  }
  void catch_up(Picos now) {
    // A line that starts exactly now is drawn too, which puts it before a store made at the same
    // moment. With no lines started, next_line_ is kNever and the loop does not run.
    while (next_line_ <= now) {
      log_.push_back("line at " + std::to_string(next_line_) + " shows " + std::to_string(checksum(bytes_)));
      next_line_ += line_period_;
    }
    // The line now next in turn becomes the limit for stores to come. Left at a line already
    // drawn, the horizon would make every later store look late.
    set_store_horizon(next_line_);
  }

  Machine& m_;
  Log& log_;
  // 128 KB, the size of the largest window the cases open, from 0xA0000 to 0xBFFFF.
  std::vector<std::uint8_t> bytes_ = std::vector<std::uint8_t>(0x20000, 0);
  Picos next_line_ = kNever;
  Picos line_period_ = kNever;
  std::vector<Picos> irqs_;
};

using Kind = testing::BatchKind;
// What this test's batches store.
constexpr testing::BatchValues kValues{.seed = 12345, .fill = 0xC3, .list_shift = 8, .list_bits = 10};

// What a handler of IRQ 3 does besides logging what the device holds.
enum class Handler { looks, moves_window, closes_window, stores_itself };

// One setup to be run both ways. The batch is given as kind, segment, offset, step and count, and
// for `twice` also the distance from the first row to the second. Steps and distances are 16-bit
// and wrap, so 0xFFFF steps one byte down and 0xFFC0 steps 64 down.
struct Case {
  const char* name;
  std::uint32_t window_first, window_size;
  Picos first_line, line_period;  // relative to the batch's start; kNever: no lines drawn
  // 55.5 falls in the middle of store 55, and 20.0 is the moment at which store 19 ends and store
  // 20 would begin, provided no handler has taken time before.
  std::vector<double> irqs;       // in stores after the batch's start
  Handler handler;
  bool interrupts_off;
  testing::StoreBatch batch;
};

// The time one store into video memory takes, and the unit in which the cases give their moments.
constexpr Picos kStore = kVideoMemoryCost;

// What the two ways are compared by. `end` is the time from the batch's start to its end, and
// `ram` is a checksum over the whole of RAM.
struct Outcome {
  Log log;
  std::vector<std::uint8_t> bytes;
  std::uint64_t ram;
  Picos end;
};

// How the stores are made: one at a time, or as one batch.
enum class Way { single, batch };

// Builds a machine of its own for every run, so nothing carries over from one way to the other.
// The setup up to the stores is the same for both, which makes the absolute moments in their logs
// comparable.
Outcome run_case(const Case& c, Way way) {
  Outcome out;
  Machine m;
  // Declared after the machine, so it is destroyed first: its destructor still calls into the
  // machine to unmap itself.
  FakeVideo video(m, out.log);
  video.open_window(c.window_first, c.window_size);
  m.run_until(3 * kPicosPerMicro);  // somewhere past the start
  const Picos start = m.now();
  // kNever stands for no lines and must not be added to `start`, so the horizon is then left
  // alone.
  if (c.first_line != kNever) video.start_lines(start + c.first_line, c.line_period);
  std::vector<Picos> irqs;
  for (double s : c.irqs) irqs.push_back(start + static_cast<Picos>(s * static_cast<double>(kStore)));
  video.raise_irqs_at(irqs);
  // Vector 0x0B is where IRQ 3 arrives, the interrupt vectors starting at 8 for IRQ 0.
  m.set_vector(0x0B, m.register_handler("irq 3", [&](Regs&) {
    // The checksum shows which stores had landed when the handler ran, so a store made too early
    // or too late by a batch shows up in the log.
    out.log.push_back("irq at " + std::to_string(m.now()) + " sees " + std::to_string(checksum(video.bytes())));
    switch (c.handler) {
      case Handler::looks: break;
      // The batch stores into addresses that the window covered until now, so the machine has to
      // look at the window again after an interrupt, not only at the start of the batch.
      case Handler::moves_window: video.open_window(0xB0000, 0x8000); break;
      case Handler::closes_window: video.open_window(0xA0000, 0); break;
      // This store goes to the device between two stores of the batch and takes time itself, which
      // moves the moments of the stores that follow.
      case Handler::stores_itself: m.write8(0xA000, 0x0101, 0x77); break;
    }
    // Ends the interrupt at the PIC, which would otherwise hold back the later IRQ 3s of cases
    // that have several. Going through the machine's port access takes time, so the rest of the
    // batch is delayed alike in both ways.
    m.out8(Pic::kCommandPort, 0x20);
  }));
  if (c.interrupts_off) m.cli();

  // Both ways work from this one list, so a difference in the outcome comes from how the stores
  // are made and not from their values.
  const std::vector<ByteStore> stores = testing::stores_of(c.batch, kValues);
  if (way == Way::single) testing::store_one_at_a_time(m, c.batch, stores);
  else testing::store_as_batch(m, c.batch, kValues, stores);
  // Taken before interrupts come back on, so the time of a handler held back until then is not
  // counted as the batch's.
  out.end = m.now() - start;
  if (c.interrupts_off) m.sti();
  out.bytes = video.bytes();
  // The whole megabyte is copied, so a store that reached RAM at a wrong address is noticed as
  // well as one that is missing.
  std::vector<std::uint8_t> ram(m.ram(0, 0), m.ram(0, 0) + Memory::kSize);
  out.ram = checksum(ram);
  return out;
}

// Batches against the same stores made one at a time: the same device
// stores at the same moments, the same RAM and clock, interrupts and drawn
// lines seeing the same stores.
TEST(StoreBatch, LeavesEverythingAsOneStoreAtATimeDoes) {
  // Each case sets a cut or a wrap at a known store. The row from 0xFFE3 has 29 bytes left in its
  // segment, so store 29 lands at offset 0. The column from 0xC000 in steps of 320 wraps at store
  // 52, to offset 0x0100. From 0xB800:0x7FC0 the first 64 stores are inside the window of 0x8000
  // bytes and the rest are past it. From 0xA400:0xBC00 in steps of 64, store 16 is the first at
  // 0xB0000, outside the window.
  const Case cases[] = {
      {"a row", 0xA0000, 0x10000, kNever, 0, {}, Handler::looks, false, {Kind::run, 0xA000, 0x0100, 1, 300}},
      {"a row from an odd offset, wrapping at 64 KB", 0xA0000, 0x10000, 5 * kStore, 9 * kStore, {21.5}, Handler::looks,
       false, {Kind::run, 0xA000, 0xFFE3, 1, 61}},
      {"lines start during the row", 0xA0000, 0x10000, 7 * kStore + 1, 37 * kStore, {}, Handler::looks, false,
       {Kind::run, 0xA000, 0x0100, 1, 300}},
      {"a line starts exactly at a store", 0xA0000, 0x10000, 20 * kStore, 50 * kStore, {}, Handler::looks, false,
       {Kind::fill, 0xA000, 0x0000, 1, 120}},
      {"a line starts with the first store", 0xA0000, 0x10000, 0, 10 * kStore, {}, Handler::looks, false,
       {Kind::fill, 0xA000, 0x0000, 1, 35}},
      {"a column wrapping at 64 KB", 0xA0000, 0x10000, 5 * kStore, 33 * kStore, {}, Handler::looks, false,
       {Kind::run, 0xA000, 0xC000, 320, 150}},
      {"an interrupt between two stores", 0xA0000, 0x10000, kNever, 0, {55.5}, Handler::looks, false,
       {Kind::run, 0xA000, 0x0000, 1, 200}},
      {"an interrupt due exactly as a store ends", 0xA0000, 0x10000, kNever, 0, {20.0, 21.0}, Handler::looks, false,
       {Kind::fill, 0xA000, 0x0000, 1, 60}},
      {"interrupts and lines together", 0xA0000, 0x10000, 3 * kStore, 29 * kStore, {10.2, 58, 87.9}, Handler::looks,
       false, {Kind::list, 0xA000, 0x2000, 0, 300}},
      {"the handler moves the window away", 0xA0000, 0x10000, kNever, 0, {40.5}, Handler::moves_window, false,
       {Kind::run, 0xA000, 0x0000, 1, 100}},
      {"the handler closes the window", 0xA0000, 0x10000, 2 * kStore, 30 * kStore, {40.5}, Handler::closes_window,
       false, {Kind::run, 0xA000, 0x0000, 1, 100}},
      {"the handler stores into video memory", 0xA0000, 0x10000, kNever, 0, {12.5}, Handler::stores_itself, false,
       {Kind::list, 0xA000, 0x0000, 0, 100}},
      {"interrupts off: the event comes, the handler later", 0xA0000, 0x10000, 4 * kStore, 17 * kStore, {30.5},
       Handler::looks, true, {Kind::run, 0xA000, 0x0000, 1, 100}},
      {"a window of no bytes: every store goes nowhere", 0xA0000, 0, 4 * kStore, 17 * kStore, {30.5}, Handler::looks,
       false, {Kind::run, 0xA000, 0x0000, 1, 100}},
      {"a window smaller than the segment", 0xB8000, 0x8000, 4 * kStore, 17 * kStore, {}, Handler::looks, false,
       {Kind::run, 0xB800, 0x7FC0, 1, 100}},
      {"a run whose last store is the first byte past a window smaller than the segment", 0xB8000, 0x8000, kNever, 0,
       {}, Handler::looks, false, {Kind::run, 0xB800, 0x7FC0, 1, 65}},
      {"a row right to left from the first byte past a window smaller than the segment", 0xB8000, 0x8000, 4 * kStore,
       17 * kStore, {}, Handler::looks, false, {Kind::run, 0xB800, 0x8000, 0xFFFF, 40}},
      {"a window smaller than the segment, a line with the first store", 0xB8000, 0x8000, 0, 17 * kStore, {30.5},
       Handler::looks, false, {Kind::run, 0xB800, 0x7F00, 1, 300}},
      {"a column leaving the window of a segment that starts in it", 0xA0000, 0x10000, 0, 13 * kStore, {5.5},
       Handler::looks, false, {Kind::run, 0xA400, 0xBC00, 64, 40}},
      {"a column upwards wrapping out of the window", 0xA0000, 0x10000, kNever, 0, {2.5}, Handler::looks, false,
       {Kind::fill, 0xA400, 0x0100, 0xFFC0, 40}},
      {"a list partly outside the window", 0xA0000, 0x10000, 0, 23 * kStore, {61.5}, Handler::looks, false,
       {Kind::list, 0xA400, 0xBC0F, 0, 200}},
      {"RAM below the window", 0xA0000, 0x10000, 4 * kStore, 17 * kStore, {}, Handler::looks, false,
       {Kind::run, 0x9FF0, 0x00C0, 1, 100}},
      {"RAM only", 0xA0000, 0x10000, kNever, 0, {}, Handler::looks, false, {Kind::list, 0x2000, 0xFF00, 0, 300}},
      {"RAM only, wrapping at 64 KB", 0xA0000, 0x10000, kNever, 0, {}, Handler::looks, false,
       {Kind::fill, 0x2000, 0xFFF0, 1, 40}},
      {"a column of stride 64 wrapping at 64 KB", 0xA0000, 0x10000, 6 * kStore, 41 * kStore, {77.5}, Handler::looks,
       false, {Kind::run, 0xA000, 0xF040, 64, 300}},
      {"a column upwards wrapping below 0, the handler moving the window", 0xA0000, 0x10000, kNever, 0, {33.5},
       Handler::moves_window, false, {Kind::run, 0xA000, 0x0100, 0xFFC0, 200}},
      {"a row right to left, wrapping below 0", 0xA0000, 0x10000, 11 * kStore, 13 * kStore, {}, Handler::looks, false,
       {Kind::fill, 0xA000, 0x0008, 0xFFFF, 41}},
      {"every store at one byte", 0xA0000, 0x10000, 3 * kStore, 5 * kStore, {}, Handler::looks, false,
       {Kind::run, 0xA000, 0x1234, 0, 23}},
      {"a list, lines and an interrupt", 0xA0000, 0x10000, 5 * kStore, 71 * kStore, {44.5}, Handler::looks, false,
       {Kind::list, 0xA000, 0x4000, 0, 200}},
      {"a list wrapping at 64 KB in a segment inside the window", 0xA0000, 0x20000, 5 * kStore, 71 * kStore, {},
       Handler::looks, false, {Kind::list, 0xA400, 0xFE00, 0, 200}},
      {"doublewords, lines and an interrupt", 0xA0000, 0x10000, 9 * kStore, 23 * kStore, {31.5}, Handler::looks, false,
       {Kind::dwords, 0xA000, 0x0100, 4, 100}},
      {"doublewords, an interrupt between two stores", 0xA0000, 0x10000, kNever, 0, {47.5}, Handler::looks, false,
       {Kind::dwords, 0xA000, 0x0400, 4, 100}},
      {"doublewords from an odd offset", 0xA0000, 0x10000, 9 * kStore, 23 * kStore, {}, Handler::looks, false,
       {Kind::dwords, 0xA000, 0x0102, 4, 100}},
      {"doublewords wrapping at 64 KB, the handler moving the window", 0xA0000, 0x10000, 9 * kStore, 23 * kStore,
       {31.5}, Handler::moves_window, false, {Kind::dwords, 0xA000, 0xFF00, 4, 100}},
      {"doublewords wrapping at 64 KB from a segment inside the window", 0xA0000, 0x20000, kNever, 0, {},
       Handler::looks, false, {Kind::dwords, 0xA100, 0xE000, 4, 0x600}},
      {"doublewords over the window's end", 0xB8000, 0x8000, 4 * kStore, 17 * kStore, {}, Handler::looks, false,
       {Kind::dwords, 0xB800, 0x7F01, 4, 100}},
      {"one doubleword, its line starting with it", 0xA0000, 0x10000, 0, 7 * kStore, {}, Handler::looks, false,
       {Kind::dwords, 0xA000, 0x0200, 4, 1}},
      {"two doublewords, a line before the second", 0xA0000, 0x10000, kStore, 7 * kStore, {}, Handler::looks, false,
       {Kind::dwords, 0xA000, 0x0200, 4, 2}},
      {"three doublewords, an interrupt due as the last ends", 0xA0000, 0x10000, kNever, 0, {3.0}, Handler::looks,
       false, {Kind::dwords, 0xA000, 0x0200, 4, 3}},
      {"two doublewords wrapping at 64 KB, the first running past the segment's end", 0xA0000, 0x10000, kNever, 0, {},
       Handler::looks, false, {Kind::dwords, 0xA000, 0xFFFE, 4, 2}},
      {"three doublewords in a segment inside the window", 0xA0000, 0x20000, kNever, 0, {}, Handler::looks, false,
       {Kind::dwords, 0xA100, 0xEFF8, 4, 3}},
      {"doublewords wrapping at 64 KB in a window that holds the bytes past the segment", 0xA0000, 0x20000, 9 * kStore,
       23 * kStore, {}, Handler::looks, false, {Kind::dwords, 0xA000, 0xFF00, 4, 100}},
      {"two doublewords, the second wrapping at 64 KB in a window that holds the bytes past the segment", 0xA0000,
       0x20000, kNever, 0, {}, Handler::looks, false, {Kind::dwords, 0xA100, 0xFFFC, 4, 2}},
      {"a row twice, cut between the two stores of a value", 0xA0000, 0x10000, 7 * kStore, 41 * kStore, {36.5, 91.5},
       Handler::moves_window, false, {Kind::twice, 0xA000, 0x1000, 1, 300, 64}},
      {"a row twice, the handler closes the window", 0xA0000, 0x10000, kNever, 0, {51.5}, Handler::closes_window, false,
       {Kind::twice, 0xA000, 0x0000, 1, 200, 64}},
      {"a row twice, the second row wrapping at 64 KB", 0xA0000, 0x10000, 3 * kStore, 29 * kStore, {}, Handler::looks,
       false, {Kind::twice, 0xA000, 0xFF80, 1, 256, 0x0040}},
      {"a row twice, both rows wrapping at 64 KB", 0xA0000, 0x10000, 3 * kStore, 29 * kStore, {17.5},
       Handler::stores_itself, false, {Kind::twice, 0xA000, 0xFFF0, 1, 120, 0x0100}},
      {"a row twice, the second row above the first, below 0", 0xA0000, 0x10000, kNever, 0, {}, Handler::looks, false,
       {Kind::twice, 0xA000, 0x0020, 1, 160, 0xFFC0}},
      {"a row twice, the second store of each overwritten by the next", 0xA0000, 0x10000, 5 * kStore, 11 * kStore, {},
       Handler::looks, false, {Kind::twice, 0xA000, 0x0100, 1, 98, 1}},
      {"a column twice, right to left", 0xA0000, 0x10000, 2 * kStore, 37 * kStore, {20.5}, Handler::looks, false,
       {Kind::twice, 0xA000, 0x8000, 0xFEC0, 180, 80}},
      {"a row twice out of a window smaller than the segment", 0xB8000, 0x8000, 4 * kStore, 17 * kStore, {30.5},
       Handler::looks, false, {Kind::twice, 0xB800, 0x7FC0, 1, 200, 0x0020}},
      {"a row twice, the second row in the window, the first in RAM below it", 0xA0000, 0x10000, 0, 13 * kStore, {},
       Handler::looks, false, {Kind::twice, 0x9FF0, 0x0080, 1, 160, 0x0100}},
      {"a row twice in RAM, interrupts off", 0xA0000, 0x10000, kNever, 0, {3.5}, Handler::looks, true,
       {Kind::twice, 0x2000, 0xFFF0, 1, 64, 0x0040}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome single = run_case(c, Way::single);
    const Outcome batch = run_case(c, Way::batch);
    EXPECT_EQ(batch.end, single.end);
    // The order and moment of every store, line and interrupt must agree, and so must the calls to
    // bring the device up to date. A complaint about a late store makes the logs differ unless
    // both ways caused it.
    EXPECT_EQ(batch.log, single.log);
    EXPECT_TRUE(batch.bytes == single.bytes);
    EXPECT_EQ(batch.ram, single.ram);
  }
}

// The exact moments, spelled out for one batch: store i happens i stores
// after the start; an interrupt due during store k is taken as store k ends,
// so it sees stores 0..k; a line starting at store j's moment shows 0..j-1.
TEST(StoreBatch, InterruptsAndLinesSeeTheStoresBeforeThem) {
  Log log;
  Machine m;
  FakeVideo video(m, log);
  video.open_window(0xA0000, 0x10000);
  m.run_until(kPicosPerMicro);
  const Picos start = m.now();
  // The second line would start 1000 stores later, so just one is drawn during the ten stores.
  video.start_lines(start + 6 * kStore, 1000 * kStore);
  // Half way through store 3, so the handler runs when store 3 ends and sees four bytes.
  video.raise_irqs_at({start + 3 * kStore + kStore / 2});
  auto byte_at = [&](int o) { return video.bytes()[static_cast<std::size_t>(o)]; };
  std::vector<std::uint8_t> seen_by_irq;
  m.set_vector(0x0B, m.register_handler("irq 3", [&](Regs&) {
    for (int o = 0; o < 10; ++o) seen_by_irq.push_back(byte_at(o));
    m.bus().out8(Pic::kCommandPort, 0x20);  // straight to the controller: no time passes
  }));
  // None of the values is 0, so a byte not yet stored can be told from one that is.
  const std::uint8_t values[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  m.write8_run(0xA000, 0, values, 10, 1);

  EXPECT_EQ(seen_by_irq, (std::vector<std::uint8_t>{1, 2, 3, 4, 0, 0, 0, 0, 0, 0}));
  // The whole buffer is needed, not just ten bytes, because the device's checksum covers all of
  // it. Stores 0 to 5 come before the line at 6 stores.
  std::vector<std::uint8_t> before_line(0x20000, 0);
  for (int o = 0; o < 6; ++o) before_line[static_cast<std::size_t>(o)] = values[o];
  Log want;
  // Builds the entry in the format of FakeVideo::store(); the leading A stands for the window's
  // start at 0xA0000.
  auto store = [&](int i) {
    char line[80];
    std::snprintf(line, sizeof line, "device A%04X %02X at %llu", i, values[i],
                  static_cast<unsigned long long>(start + static_cast<Picos>(i) * kStore));
    want.push_back(line);
  };
  for (int i = 0; i < 6; ++i) store(i);
  // Store 6 falls exactly on the horizon, so the machine asks for the line before making it. The
  // handler took no time, so the moment is still six stores after the start.
  want.push_back("brought up to date at " + std::to_string(start + 6 * kStore));
  want.push_back("line at " + std::to_string(start + 6 * kStore) + " shows " + std::to_string(checksum(before_line)));
  for (int i = 6; i < 10; ++i) store(i);  // store 6 waited for the line
  EXPECT_EQ(log, want);
  for (int o = 0; o < 10; ++o) EXPECT_EQ(byte_at(o), values[o]);
  // Ten stores and nothing else: neither drawing the line nor the handler moves the clock.
  EXPECT_EQ(m.now(), start + 10 * kStore);
}

}  // namespace
}  // namespace pc
