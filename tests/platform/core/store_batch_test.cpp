// Batches of stores against the same stores made one at a time, with and
// without the device's shortcut: the same planes, RAM and clock, interrupts
// and drawn lines seeing the same stores (and with the shortcut, the same
// device writes at the same moments).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/machine.h"

namespace pc {
namespace {

using Log = std::vector<std::string>;

// Eight bytes a step (the planes are checksummed at every line drawn): any
// one word that differs gives another sum. `bytes` holds whole words.
std::uint64_t checksum(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 14695981039346656037u;
  const std::uint8_t* p = bytes.data();
  for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 1099511628211u;
  }
  return h;
}

// A video device in the manner of the VGA: 64 KB of four planes behind a
// window, a shortcut it offers into them, and scan lines that start every
// `line_period` from `first_line`. A line shows the planes as they are at its
// start, so a store at or after a line's start waits until the device has
// drawn the line (the shortcut's horizon); drawing a line logs the planes'
// checksum. It also raises IRQ 3 at the moments in `irqs`.
class FakeVideo : public MemoryDevice, public Scheduled {
 public:
  FakeVideo(Machine& m, Log& log) : m_(m), log_(log) {
    m_.memory().map_video(this);
    m_.add_scheduled(this);
  }
  ~FakeVideo() override {
    m_.memory().video_shortcut() = VideoStoreShortcut{};
    m_.memory().map_video(nullptr);
  }

  void offer(VideoStoreShortcut::Layout layout, std::uint32_t first, std::uint32_t size, std::uint8_t map_mask) {
    layout_ = layout;
    first_ = first;
    size_ = size;
    map_mask_ = map_mask;
    update_shortcut();
  }
  void set_map_mask(std::uint8_t map_mask) {
    map_mask_ = map_mask;
    update_shortcut();
  }
  // Every store goes through mem_write8() from now on.
  void withdraw() {
    shortcut_on_ = false;
    update_shortcut();
  }
  void start_lines(Picos first_line, Picos line_period) {
    next_line_ = first_line;
    line_period_ = line_period;
    update_shortcut();
  }
  void raise_irqs_at(std::vector<Picos> irqs) {
    irqs_ = std::move(irqs);
    m_.reschedule();
  }

  std::uint8_t mem_read8(std::uint32_t) override { return 0xFF; }
  void mem_write8(std::uint32_t address, std::uint8_t value) override {
    catch_up(m_.now());
    store(address, value, m_.now());
  }
  // As the VGA does it: doubleword i at now + i * kVideoMemoryCost, after the lines before it.
  void mem_fill32(std::uint32_t address, std::uint32_t value, std::uint32_t count) override {
    for (std::uint32_t i = 0; i < count; ++i) {
      const Picos at = m_.now() + i * kVideoMemoryCost;
      catch_up(at);
      for (std::uint32_t b = 0; b < 4; ++b) store(address + 4 * i + b, static_cast<std::uint8_t>(value >> (8 * b)), at);
    }
  }

  Picos next_event() const override { return irqs_.empty() ? kNever : irqs_.front(); }
  void run_event(Picos now) override {
    catch_up(now);
    irqs_.erase(irqs_.begin());
    m_.pic().raise(3);
  }

  const std::vector<std::uint8_t>& planes() const { return planes_; }
  std::uint64_t generation() const { return generation_; }

 private:
  void store(std::uint32_t address, std::uint8_t value, Picos at) {
    char line[80];
    std::snprintf(line, sizeof line, "device %05X %02X at %llu", address, value, static_cast<unsigned long long>(at));
    log_.push_back(line);
    std::uint32_t o = address - first_;
    if (o >= size_) return;
    o &= 0xFFFF;
    if (layout_ == VideoStoreShortcut::Layout::chain4) {
      if ((map_mask_ >> (o & 3)) & 1) planes_[(o & ~3u) * 4 + (o & 3)] = value;
    } else {
      for (int p = 0; p < 4; ++p)
        if ((map_mask_ >> p) & 1) planes_[o * 4 + p] = value;
    }
    ++generation_;
  }
  void catch_up(Picos now) {
    while (next_line_ <= now) {
      log_.push_back("line at " + std::to_string(next_line_) + " shows " + std::to_string(checksum(planes_)));
      next_line_ += line_period_;
    }
    update_shortcut();
  }
  void update_shortcut() {
    VideoStoreShortcut& s = m_.memory().video_shortcut();
    s = VideoStoreShortcut{};
    if (!shortcut_on_) return;
    s.layout = layout_;
    s.first = first_;
    s.size = size_;
    s.map_mask = map_mask_;
    s.plane_bytes = 0;
    for (int p = 0; p < 4; ++p)
      if ((map_mask_ >> p) & 1) s.plane_bytes |= 0xFFu << (8 * p);
    s.planes = planes_.data();
    s.generation = &generation_;
    s.horizon = next_line_;
  }

  Machine& m_;
  Log& log_;
  std::vector<std::uint8_t> planes_ = std::vector<std::uint8_t>(4 * 0x10000, 0);
  std::uint64_t generation_ = 0;
  VideoStoreShortcut::Layout layout_ = VideoStoreShortcut::Layout::chain4;
  std::uint32_t first_ = Memory::kVideoFirst;
  std::uint32_t size_ = 0;
  std::uint8_t map_mask_ = 0x0F;
  bool shortcut_on_ = true;
  Picos next_line_ = kNever;
  Picos line_period_ = kNever;
  std::vector<Picos> irqs_;
};

// dwords: fill32() against write32() one at a time (byte_dwords: of a value
// whose four bytes are one); twice: write8_run_twice(), `count` stores (half
// as many values), the second of each `second` on.
enum class Kind { run, fill, list, dwords, byte_dwords, twice };

constexpr std::uint32_t kDword = 0x8C4D2E17;
constexpr std::uint32_t kByteDword = 0x5A5A5A5A;

bool is_dwords(Kind k) { return k == Kind::dwords || k == Kind::byte_dwords; }

// What a handler of IRQ 3 does besides logging what the planes hold.
enum class Handler { looks, changes_map_mask, withdraws_shortcut, stores_itself };

struct Case {
  const char* name;
  VideoStoreShortcut::Layout layout;
  std::uint32_t window_first, window_size;
  std::uint8_t map_mask;
  Picos first_line, line_period;  // relative to the batch's start; kNever: no lines drawn
  std::vector<double> irqs;       // in stores after the batch's start
  Handler handler;
  bool interrupts_off;
  Kind kind;
  std::uint16_t segment, offset, stride;
  std::uint32_t count;
  std::uint16_t second = 0;
};

constexpr auto chain4 = VideoStoreShortcut::Layout::chain4;
constexpr auto planar = VideoStoreShortcut::Layout::planar;
constexpr Picos kStore = kVideoMemoryCost;

// The batch's stores in program order.
std::vector<ByteStore> stores_of(const Case& c) {
  std::vector<ByteStore> out;
  std::uint32_t x = 12345;
  for (std::uint32_t i = 0; i < c.count; ++i) {
    if (c.kind == Kind::twice) {
      if (i % 2 == 0) x = x * 1664525u + 1013904223u;
      const auto at = static_cast<std::uint16_t>(c.offset + (i / 2) * c.stride + (i % 2 ? c.second : 0));
      out.push_back({at, static_cast<std::uint8_t>(x >> 24)});
      continue;
    }
    x = x * 1664525u + 1013904223u;
    const auto value = static_cast<std::uint8_t>(c.kind == Kind::fill ? 0xC3 : x >> 24);
    const std::uint32_t step = is_dwords(c.kind) ? 4 : c.stride;
    const auto offset = static_cast<std::uint16_t>(c.kind == Kind::list ? c.offset + ((x >> 8) & 0x3FF)
                                                                         : c.offset + i * step);
    out.push_back({offset, value});
  }
  return out;
}

struct Outcome {
  Log log;
  std::vector<std::uint8_t> planes;
  std::uint64_t ram;
  Picos end;
  std::uint64_t generation;
};

// How the stores are made: one at a time through the device alone (the
// reference), one at a time with the shortcut, or as one batch.
enum class Way { device, single, batch };

Outcome run_case(const Case& c, Way way) {
  Outcome out;
  Machine m;
  FakeVideo video(m, out.log);
  video.offer(c.layout, c.window_first, c.window_size, c.map_mask);
  if (way == Way::device) video.withdraw();
  m.run_until(3 * kPicosPerMicro);  // somewhere past the start
  const Picos start = m.now();
  if (c.first_line != kNever) video.start_lines(start + c.first_line, c.line_period);
  std::vector<Picos> irqs;
  for (double s : c.irqs) irqs.push_back(start + static_cast<Picos>(s * static_cast<double>(kStore)));
  video.raise_irqs_at(irqs);
  m.set_vector(0x0B, m.register_handler("irq 3", [&](Regs&) {
    out.log.push_back("irq at " + std::to_string(m.now()) + " sees " + std::to_string(checksum(video.planes())));
    switch (c.handler) {
      case Handler::looks: break;
      case Handler::changes_map_mask: video.set_map_mask(0x02); break;
      case Handler::withdraws_shortcut: video.withdraw(); break;
      case Handler::stores_itself: m.write8(0xA000, 0x0101, 0x77); break;
    }
    m.out8(Pic::kCommandPort, 0x20);
  }));
  if (c.interrupts_off) m.cli();

  const std::vector<ByteStore> stores = stores_of(c);
  if (way != Way::batch) {
    for (const ByteStore& s : stores) {
      if (is_dwords(c.kind)) m.write32(c.segment, s.offset, c.kind == Kind::dwords ? kDword : kByteDword);
      else m.write8(c.segment, s.offset, s.value);
    }
  } else if (is_dwords(c.kind)) {
    m.fill32(c.segment, c.offset, c.kind == Kind::dwords ? kDword : kByteDword, c.count);
  } else if (c.kind == Kind::list) {
    // The stores from the case's offset on, which the call adds back.
    std::vector<ByteStore> from_offset = stores;
    for (ByteStore& s : from_offset) s.offset = static_cast<std::uint16_t>(s.offset - c.offset);
    m.write8_list(c.segment, from_offset.data(), static_cast<std::uint32_t>(from_offset.size()), c.offset);
  } else if (c.kind == Kind::twice) {
    std::vector<std::uint8_t> values;
    for (std::size_t i = 0; i < stores.size(); i += 2) values.push_back(stores[i].value);
    m.write8_run_twice(c.segment, c.offset, values.data(), c.count / 2, c.second, c.stride);
  } else if (c.kind == Kind::fill) {
    m.fill8(c.segment, c.offset, 0xC3, c.count, c.stride);
  } else {
    std::vector<std::uint8_t> values;
    for (const ByteStore& s : stores) values.push_back(s.value);
    m.write8_run(c.segment, c.offset, values.data(), c.count, c.stride);
  }
  out.end = m.now() - start;
  if (c.interrupts_off) m.sti();
  out.planes = video.planes();
  std::vector<std::uint8_t> ram(m.ram(0, 0), m.ram(0, 0) + Memory::kSize);
  out.ram = checksum(ram);
  out.generation = video.generation();
  return out;
}

TEST(StoreBatch, LeavesEverythingAsOneStoreAtATimeDoes) {
  const Case cases[] = {
      {"chain-4 row", chain4, 0xA0000, 0x10000, 0x0F, kNever, 0, {}, Handler::looks, false, Kind::run, 0xA000,
       0x0100, 1, 300},
      {"chain-4 row from an odd offset, wrapping at 64 KB", chain4, 0xA0000, 0x10000, 0x0F, 5 * kStore, 9 * kStore,
       {21.5}, Handler::looks, false, Kind::run, 0xA000, 0xFFE3, 1, 61},
      {"chain-4 row, two planes", chain4, 0xA0000, 0x10000, 0x05, kNever, 0, {}, Handler::looks, false, Kind::run,
       0xA000, 0x0100, 1, 300},
      {"lines start during the row", chain4, 0xA0000, 0x10000, 0x0F, 7 * kStore + 1, 37 * kStore, {},
       Handler::looks, false, Kind::run, 0xA000, 0x0100, 1, 300},
      {"a line starts exactly at a store", chain4, 0xA0000, 0x10000, 0x0F, 20 * kStore, 50 * kStore, {},
       Handler::looks, false, Kind::fill, 0xA000, 0x0000, 1, 120},
      {"a line starts with the first store", chain4, 0xA0000, 0x10000, 0x0F, 0, 10 * kStore, {}, Handler::looks,
       false, Kind::fill, 0xA000, 0x0000, 1, 35},
      {"unchained column wrapping at 64 KB", planar, 0xA0000, 0x10000, 0x0F, 5 * kStore, 33 * kStore, {},
       Handler::looks, false, Kind::run, 0xA000, 0xC000, 320, 150},
      {"unchained, planes 1 and 3, right to left", planar, 0xA0000, 0x10000, 0x0A, kNever, 0, {}, Handler::looks,
       false, Kind::run, 0xA000, 0x0010, 0xFFFF, 40},
      {"an interrupt between two stores", chain4, 0xA0000, 0x10000, 0x0F, kNever, 0, {55.5}, Handler::looks, false,
       Kind::run, 0xA000, 0x0000, 1, 200},
      {"an interrupt due exactly as a store ends", chain4, 0xA0000, 0x10000, 0x0F, kNever, 0, {20.0, 21.0},
       Handler::looks, false, Kind::fill, 0xA000, 0x0000, 1, 60},
      {"interrupts and lines together", planar, 0xA0000, 0x10000, 0x0F, 3 * kStore, 29 * kStore, {10.2, 58, 87.9},
       Handler::looks, false, Kind::list, 0xA000, 0x2000, 0, 300},
      {"the handler changes the map mask", chain4, 0xA0000, 0x10000, 0x0F, kNever, 0, {40.5}, Handler::changes_map_mask,
       false, Kind::run, 0xA000, 0x0000, 1, 100},
      {"the handler turns the shortcut off", planar, 0xA0000, 0x10000, 0x0F, 2 * kStore, 30 * kStore, {40.5},
       Handler::withdraws_shortcut, false, Kind::run, 0xA000, 0x0000, 1, 100},
      {"the handler stores into video memory", chain4, 0xA0000, 0x10000, 0x0F, kNever, 0, {12.5},
       Handler::stores_itself, false, Kind::list, 0xA000, 0x0000, 0, 100},
      {"interrupts off: the event comes, the handler later", chain4, 0xA0000, 0x10000, 0x0F, 4 * kStore,
       17 * kStore, {30.5}, Handler::looks, true, Kind::run, 0xA000, 0x0000, 1, 100},
      {"no shortcut: every store through the device", chain4, 0xA0000, 0, 0x0F, 4 * kStore, 17 * kStore, {30.5},
       Handler::looks, false, Kind::run, 0xA000, 0x0000, 1, 100},
      {"a window smaller than the segment", chain4, 0xB8000, 0x8000, 0x0F, 4 * kStore, 17 * kStore, {},
       Handler::looks, false, Kind::run, 0xB800, 0x7FC0, 1, 100},
      {"a run whose last store is the first byte past a window smaller than the segment", chain4, 0xB8000, 0x8000,
       0x0F, kNever, 0, {}, Handler::looks, false, Kind::run, 0xB800, 0x7FC0, 1, 65},
      {"a window smaller than the segment, a line with the first store", chain4, 0xB8000, 0x8000, 0x0F, 0,
       17 * kStore, {30.5}, Handler::looks, false, Kind::run, 0xB800, 0x7F00, 1, 300},
      {"a column leaving the window of a segment that starts in it", planar, 0xA0000, 0x10000, 0x02, 0, 13 * kStore,
       {5.5}, Handler::looks, false, Kind::run, 0xA400, 0xBC00, 64, 40},
      {"a column upwards wrapping out of the window", planar, 0xA0000, 0x10000, 0x0F, kNever, 0, {2.5},
       Handler::looks, false, Kind::fill, 0xA400, 0x0100, 0xFFC0, 40},
      {"a list partly outside the window", planar, 0xA0000, 0x10000, 0x08, 0, 23 * kStore, {61.5}, Handler::looks,
       false, Kind::list, 0xA400, 0xBC0F, 0, 200},
      {"RAM below the window", chain4, 0xA0000, 0x10000, 0x0F, 4 * kStore, 17 * kStore, {}, Handler::looks, false,
       Kind::run, 0x9FF0, 0x00C0, 1, 100},
      {"RAM only", chain4, 0xA0000, 0x10000, 0x0F, kNever, 0, {}, Handler::looks, false, Kind::list, 0x2000,
       0xFF00, 0, 300},
      {"RAM only, wrapping at 64 KB", chain4, 0xA0000, 0x10000, 0x0F, kNever, 0, {}, Handler::looks, false,
       Kind::fill, 0x2000, 0xFFF0, 1, 40},
      {"unchained column in one plane, wrapping at 64 KB", planar, 0xA0000, 0x10000, 0x04, 6 * kStore, 41 * kStore,
       {77.5}, Handler::looks, false, Kind::run, 0xA000, 0xF040, 64, 300},
      {"unchained column upwards in one plane, wrapping below 0", planar, 0xA0000, 0x10000, 0x01, kNever, 0,
       {33.5}, Handler::changes_map_mask, false, Kind::run, 0xA000, 0x0100, 0xFFC0, 200},
      {"unchained row in one plane, right to left, wrapping below 0", planar, 0xA0000, 0x10000, 0x02, 11 * kStore,
       13 * kStore, {}, Handler::looks, false, Kind::fill, 0xA000, 0x0008, 0xFFFF, 41},
      {"unchained, no plane written", planar, 0xA0000, 0x10000, 0x00, 2 * kStore, 19 * kStore, {}, Handler::looks,
       false, Kind::fill, 0xA000, 0x0300, 1, 70},
      {"chain-4 column in plane 2 of planes 0 and 2, wrapping at 64 KB", chain4, 0xA0000, 0x10000, 0x05, 8 * kStore,
       57 * kStore, {90.5}, Handler::looks, false, Kind::run, 0xA000, 0x0002, 320, 250},
      {"chain-4 column in plane 3, which is off", chain4, 0xA0000, 0x10000, 0x05, kNever, 0, {}, Handler::looks,
       false, Kind::run, 0xA000, 0x0003, 320, 90},
      {"every store at one byte", chain4, 0xA0000, 0x10000, 0x0F, 3 * kStore, 5 * kStore, {}, Handler::looks, false,
       Kind::run, 0xA000, 0x1234, 0, 23},
      {"a list into one plane", planar, 0xA0000, 0x10000, 0x08, 5 * kStore, 71 * kStore, {44.5}, Handler::looks,
       false, Kind::list, 0xA000, 0x4000, 0, 200},
      {"a list into planes 1 and 2 of chain-4", chain4, 0xA0000, 0x10000, 0x06, 5 * kStore, 71 * kStore, {},
       Handler::looks, false, Kind::list, 0xA000, 0x4000, 0, 200},
      {"a list wrapping at 64 KB in a segment inside the window", planar, 0xA0000, 0x20000, 0x0F, 5 * kStore,
       71 * kStore, {}, Handler::looks, false, Kind::list, 0xA400, 0xFE00, 0, 200},
      {"doublewords, chain-4", chain4, 0xA0000, 0x10000, 0x0F, 9 * kStore, 23 * kStore, {31.5}, Handler::looks,
       false, Kind::dwords, 0xA000, 0x0100, 4, 100},
      {"doublewords, unchained, an interrupt between two stores", planar, 0xA0000, 0x10000, 0x0F, kNever, 0, {47.5},
       Handler::looks, false, Kind::dwords, 0xA000, 0x0400, 4, 100},
      {"doublewords, chain-4 unaligned, two planes", chain4, 0xA0000, 0x10000, 0x06, 9 * kStore, 23 * kStore, {},
       Handler::looks, false, Kind::dwords, 0xA000, 0x0102, 4, 100},
      {"doublewords, unchained, wrapping at 64 KB", planar, 0xA0000, 0x10000, 0x0F, 9 * kStore, 23 * kStore,
       {31.5}, Handler::changes_map_mask, false, Kind::dwords, 0xA000, 0xFF00, 4, 100},
      {"doublewords, chain-4, wrapping at 64 KB from a segment inside the window", chain4, 0xA0000, 0x20000, 0x0F,
       kNever, 0, {}, Handler::looks, false, Kind::dwords, 0xA100, 0xE000, 4, 0x600},
      {"three doublewords of four bytes, unchained", planar, 0xA0000, 0x10000, 0x0F, kNever, 0, {}, Handler::looks,
       false, Kind::dwords, 0xA000, 0x0101, 4, 3},
      {"doublewords, unchained, one plane", planar, 0xA0000, 0x10000, 0x04, kNever, 0, {}, Handler::looks, false,
       Kind::dwords, 0xA000, 0x0000, 4, 100},
      {"doublewords over the window's end", chain4, 0xB8000, 0x8000, 0x0F, 4 * kStore, 17 * kStore, {},
       Handler::looks, false, Kind::dwords, 0xB800, 0x7F01, 4, 100},
      {"three doublewords of one byte, unchained", planar, 0xA0000, 0x10000, 0x0F, kNever, 0, {}, Handler::looks,
       false, Kind::byte_dwords, 0xA000, 0x0101, 4, 3},
      {"one doubleword of one byte, unchained, its line starting with it", planar, 0xA0000, 0x10000, 0x0F, 0,
       7 * kStore, {}, Handler::looks, false, Kind::byte_dwords, 0xA000, 0x0200, 4, 1},
      {"two doublewords of one byte, unchained, a line before the second", planar, 0xA0000, 0x10000, 0x0F, kStore,
       7 * kStore, {}, Handler::looks, false, Kind::byte_dwords, 0xA000, 0x0200, 4, 2},
      {"three doublewords of one byte, an interrupt due as the last ends", planar, 0xA0000, 0x10000, 0x0F, kNever,
       0, {3.0}, Handler::looks, false, Kind::byte_dwords, 0xA000, 0x0200, 4, 3},
      {"two doublewords of one byte, unchained, wrapping at 64 KB", planar, 0xA0000, 0x10000, 0x0F, kNever, 0, {},
       Handler::looks, false, Kind::byte_dwords, 0xA000, 0xFFFC, 4, 2},
      {"three doublewords of one byte, unchained, a segment inside the window", planar, 0xA0000, 0x20000, 0x0F,
       kNever, 0, {}, Handler::looks, false, Kind::byte_dwords, 0xA100, 0xEFF8, 4, 3},
      {"three doublewords of one byte, unchained, two planes", planar, 0xA0000, 0x10000, 0x06, kNever, 0, {},
       Handler::looks, false, Kind::byte_dwords, 0xA000, 0x0301, 4, 3},
      {"three doublewords of one byte, chain-4", chain4, 0xA0000, 0x10000, 0x0F, kNever, 0, {}, Handler::looks,
       false, Kind::byte_dwords, 0xA000, 0x0302, 4, 3},
      {"a row twice, unchained, cut between the two stores of a value", planar, 0xA0000, 0x10000, 0x0F,
       7 * kStore, 41 * kStore, {36.5, 91.5}, Handler::changes_map_mask, false, Kind::twice, 0xA000, 0x1000, 1, 300,
       64},
      {"a row twice, unchained, one plane, the handler turns the shortcut off", planar, 0xA0000, 0x10000, 0x04,
       kNever, 0, {51.5}, Handler::withdraws_shortcut, false, Kind::twice, 0xA000, 0x0000, 1, 200, 64},
      {"a row twice, the second row wrapping at 64 KB", planar, 0xA0000, 0x10000, 0x0F, 3 * kStore, 29 * kStore,
       {}, Handler::looks, false, Kind::twice, 0xA000, 0xFF80, 1, 256, 0x0040},
      {"a row twice, the second row ending exactly at the 64 KB wrap", planar, 0xA0000, 0x10000, 0x0F, kNever, 0,
       {}, Handler::looks, false, Kind::twice, 0xA000, 0xFF00, 1, 256, 0x0081},
      {"a row twice, both rows wrapping at 64 KB", chain4, 0xA0000, 0x10000, 0x0F, 3 * kStore, 29 * kStore, {17.5},
       Handler::stores_itself, false, Kind::twice, 0xA000, 0xFFF0, 1, 120, 0x0100},
      {"a row twice, the second row above the first, below 0", chain4, 0xA0000, 0x10000, 0x0B, kNever, 0, {},
       Handler::looks, false, Kind::twice, 0xA000, 0x0020, 1, 160, 0xFFC0},
      {"a row twice, the second store of each overwritten by the next", chain4, 0xA0000, 0x10000, 0x06, 5 * kStore,
       11 * kStore, {}, Handler::looks, false, Kind::twice, 0xA000, 0x0100, 1, 98, 1},
      {"a row twice, unchained, each second store overwritten by the next first one", planar, 0xA0000, 0x10000,
       0x0D, 5 * kStore, 11 * kStore, {}, Handler::looks, false, Kind::twice, 0xA000, 0x0100, 1, 98, 1},
      {"a row twice, unchained, every plane, the second store 1 byte on", planar, 0xA0000, 0x10000, 0x0F, kNever, 0,
       {}, Handler::looks, false, Kind::twice, 0xA000, 0x0100, 1, 98, 1},
      {"a row twice, unchained, every plane, the second store 2 bytes on", planar, 0xA0000, 0x10000, 0x0F, kNever, 0,
       {}, Handler::looks, false, Kind::twice, 0xA000, 0x0100, 1, 98, 2},
      {"a row twice, unchained, every plane, the second store 3 bytes on", planar, 0xA0000, 0x10000, 0x0F, kNever, 0,
       {}, Handler::looks, false, Kind::twice, 0xA000, 0x0100, 1, 98, 3},
      {"a column twice, right to left, unchained planes 0 and 1", planar, 0xA0000, 0x10000, 0x03, 2 * kStore,
       37 * kStore, {20.5}, Handler::looks, false, Kind::twice, 0xA000, 0x8000, 0xFEC0, 180, 80},
      {"a row twice out of a window smaller than the segment", chain4, 0xB8000, 0x8000, 0x0F, 4 * kStore,
       17 * kStore, {30.5}, Handler::looks, false, Kind::twice, 0xB800, 0x7FC0, 1, 200, 0x0020},
      {"a row twice, the second row in the window, the first in RAM below it", planar, 0xA0000, 0x10000, 0x0F, 0,
       13 * kStore, {}, Handler::looks, false, Kind::twice, 0x9FF0, 0x0080, 1, 160, 0x0100},
      {"a row twice in RAM, interrupts off", chain4, 0xA0000, 0x10000, 0x0F, kNever, 0, {3.5}, Handler::looks, true,
       Kind::twice, 0x2000, 0xFFF0, 1, 64, 0x0040},
  };
  // What the program can see: the log without the device's own writes.
  auto seen = [](const Log& log) {
    Log out;
    for (const std::string& line : log)
      if (line.rfind("device", 0) != 0) out.push_back(line);
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome exact = run_case(c, Way::device);
    const Outcome single = run_case(c, Way::single);
    const Outcome batch = run_case(c, Way::batch);
    for (const Outcome* way : {&single, &batch}) {
      SCOPED_TRACE(way == &single ? "one at a time with the shortcut" : "as a batch");
      const Outcome& o = *way;
      EXPECT_EQ(o.end, exact.end);
      EXPECT_EQ(seen(o.log), seen(exact.log));
      EXPECT_TRUE(o.planes == exact.planes);
      EXPECT_EQ(o.ram, exact.ram);
      EXPECT_EQ(o.generation > 0, exact.generation > 0);
    }
    // A run of doublewords that reaches the device goes to it whole, which
    // stores one at a time do not.
    if (!is_dwords(c.kind)) {
      EXPECT_EQ(batch.log, single.log) << "the device's writes";
    }
  }
}

// The exact moments, spelled out for one batch: store i happens i stores
// after the start; an interrupt due during store k is taken as store k ends,
// so it sees stores 0..k; a line starting at store j's moment shows 0..j-1.
TEST(StoreBatch, InterruptsAndLinesSeeTheStoresBeforeThem) {
  Log log;
  Machine m;
  FakeVideo video(m, log);
  video.offer(chain4, 0xA0000, 0x10000, 0x0F);
  m.run_until(kPicosPerMicro);
  const Picos start = m.now();
  video.start_lines(start + 6 * kStore, 1000 * kStore);
  video.raise_irqs_at({start + 3 * kStore + kStore / 2});
  // Chain-4: offset o is plane o & 3 at plane offset o & ~3.
  auto byte_at = [&](int o) { return video.planes()[static_cast<std::size_t>((o & ~3) * 4 + (o & 3))]; };
  std::vector<std::uint8_t> seen_by_irq;
  m.set_vector(0x0B, m.register_handler("irq 3", [&](Regs&) {
    for (int o = 0; o < 10; ++o) seen_by_irq.push_back(byte_at(o));
    m.bus().out8(Pic::kCommandPort, 0x20);  // straight to the controller: no time passes
  }));
  const std::uint8_t values[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  m.write8_run(0xA000, 0, values, 10, 1);

  EXPECT_EQ(seen_by_irq, (std::vector<std::uint8_t>{1, 2, 3, 4, 0, 0, 0, 0, 0, 0}));
  std::vector<std::uint8_t> before_line(4 * 0x10000, 0);
  for (int o = 0; o < 6; ++o) before_line[static_cast<std::size_t>((o & ~3) * 4 + (o & 3))] = values[o];
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "line at " + std::to_string(start + 6 * kStore) + " shows " + std::to_string(checksum(before_line)));
  EXPECT_EQ(log[1], "device A0006 07 at " + std::to_string(start + 6 * kStore)) << "store 6 waited for the line";
  for (int o = 0; o < 10; ++o) EXPECT_EQ(byte_at(o), values[o]);
  EXPECT_EQ(m.now(), start + 10 * kStore);
}

}  // namespace
}  // namespace pc
