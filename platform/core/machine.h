#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/far_pointer.h"
#include "platform/core/io_bus.h"
#include "platform/core/memory.h"
#include "platform/core/pic.h"
#include "platform/core/pit.h"
#include "platform/core/regs.h"
#include "platform/core/scheduled.h"
#include "platform/core/time.h"

namespace pc {

// One byte store of a batch: where in the segment it goes and what it stores.
struct ByteStore {
  std::uint16_t offset;
  std::uint8_t value;
};

// A C++ routine that stands behind a far pointer in the interrupt vector table.
// Software interrupts pass the caller's registers (results go back in them);
// hardware interrupts pass a scratch copy of the interrupted registers.
using InterruptHandler = std::function<void(Regs&)>;

// The core of the emulated PC: one clock, the I/O bus, memory, the interrupt
// controller, timer channel 0 and the interrupt vector table. Devices (VGA,
// GF1, DOS, BIOS) attach to it. Time advances only through its accesses:
// every port access costs kPortAccessCost, every video-memory access
// kVideoMemoryCost; polling waits jump to the moment their condition holds.
class Machine {
 public:
  Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  // Back to the state of a new machine, in the same storage: no device, no
  // handler, no observer, all RAM zero, the clock at 0. Devices attached
  // before are forgotten (they must not be used on it again). Costs far less
  // than building a machine (a fuzz target's one machine per input).
  void reset() { reset(std::span(&Memory::kWholeRam, 1)); }
  // As reset(), the RAM cleared only in the pages `ram_written` touches: for
  // a caller that knows every byte written since the machine was new or last
  // reset lies in them.
  void reset(std::span<const Memory::Stretch> ram_written);

  // --- clock and events (machine.cpp) ---
  Picos now() const { return now_; }
  // Spends dt of CPU time, then serves due device events and interrupts.
  void advance(Picos dt) {
    now_ += dt;
    if (now_ >= next_event_) service();
  }
  // Lets time pass up to t (the CPU idles or busy-waits), delivering every
  // device event and interrupt on the way at its own moment.
  void run_until(Picos t);
  // The moment of the next device event (kNever: none): a bulk operation
  // that stands for many accesses stops short of it.
  Picos next_event() const { return next_event_; }
  void add_scheduled(Scheduled* device);
  void reschedule();  // a device's next_event() changed outside run_event()

  // --- ports (machine.cpp) ---
  std::uint8_t in8(std::uint16_t port);
  std::uint16_t in16(std::uint16_t port);
  void out8(std::uint16_t port, std::uint8_t value);
  [[gnu::always_inline]] void out16(std::uint16_t port, std::uint16_t value) {
    bus_.out16(port, value);
    advance(kPortAccessCost);
  }
  // A loop of `in al, port` until (al & mask) == value, as one call: the clock
  // jumps to the moment the device says the bits match. Throws MachineFault if
  // that moment can never come.
  void wait_port(std::uint16_t port, std::uint8_t mask, std::uint8_t value);
  IoBus& bus() { return bus_; }

  // --- memory (machine.cpp); video-memory accesses cost time, RAM does not ---
  std::uint8_t read8(std::uint16_t seg, std::uint16_t off);
  std::uint16_t read16(std::uint16_t seg, std::uint16_t off);
  std::uint32_t read32(std::uint16_t seg, std::uint16_t off);
  void write8(std::uint16_t seg, std::uint16_t off, std::uint8_t v) {
    std::uint32_t a = linear(seg, off);
    if (!Memory::is_video(a)) {
      *memory_.ram(a) = v;
      return;
    }
    // The common case: the device's shortcut takes the byte and no event
    // falls due by the end of the access.
    if (now_ + kVideoMemoryCost < next_event_ && memory_.store_video_directly(a, v, now_)) {
      now_ += kVideoMemoryCost;
      return;
    }
    write8_through(a, v);
  }
  void write16(std::uint16_t seg, std::uint16_t off, std::uint16_t v);
  void write32(std::uint16_t seg, std::uint16_t off, std::uint32_t v) {
    // The common case as for write8(): the four bytes all through the shortcut.
    const std::uint32_t a = linear(seg, off);
    const VideoStoreShortcut& s = memory_.video_shortcut();
    const std::uint32_t o = a - s.first;
    if (o < s.size && s.size - o >= 4 && now_ < s.horizon && now_ + kVideoMemoryCost < next_event_) {
      Memory::put_word_through_shortcut(s, o, v);
      ++*s.generation;
      now_ += kVideoMemoryCost;
      return;
    }
    write32_through(a, v);
  }
  // rep stosd / rep movsb as the programs use them (each element one access).
  void fill32(std::uint16_t seg, std::uint16_t off, std::uint32_t v, std::uint32_t count) {
    // The common case: the shortcut covers the whole run, which does not
    // wrap at 64 KB, its last store starts before the horizon and ends
    // before the next event is due.
    const std::uint32_t a = linear(seg, off);
    const VideoStoreShortcut& s = memory_.video_shortcut();
    const std::uint32_t o = a - s.first;
    const Picos end = now_ + count * kVideoMemoryCost;
    if (o < s.size && s.size - o >= 4 * std::uint64_t{count} && off + 4 * std::uint64_t{count} <= 0x10000 &&
        end < next_event_ && end - kVideoMemoryCost < s.horizon && count > 0) {
      if (count <= 3 && s.layout == VideoStoreShortcut::Layout::planar && s.plane_bytes == 0xFFFFFFFFu &&
          v == (v & 0xFF) * 0x01010101u && (o & 0xFFFF) + 4 * count <= 0x10000) {
        // A short run of one byte into every plane (a polygon's row): its
        // 16 bytes of the planes a doubleword are all that byte.
        const std::uint64_t spread = std::uint64_t{v} << 32 | v;
        std::uint8_t* p = s.planes + (o & 0xFFFF) * 4;
        for (std::uint32_t i = 0; i < count; ++i, p += 16) {
          std::memcpy(p, &spread, 8);
          std::memcpy(p + 8, &spread, 8);
        }
      } else {
        fill_through_shortcut(s, o, v, count);
      }
      ++*s.generation;
      now_ = end;
      return;
    }
    fill32_through(seg, off, v, count);
  }
  void copy_to(std::uint16_t seg, std::uint16_t off, const std::uint8_t* src, std::uint32_t count);

  // --- batches of byte stores (store_batches.cpp) ---
  // Each is exactly the write8() calls of the same bytes in the same order:
  // a store into video memory costs kVideoMemoryCost (store i of a batch
  // into video memory happens at now() + i * kVideoMemoryCost), RAM costs
  // nothing, device events and interrupts come between the same two stores
  // and a scan line drawn meanwhile shows the stores before its start and
  // none after. Offsets wrap at 64 KB inside the segment. Nothing the batch
  // stores may depend on what an interrupt handler changes: the values are
  // fixed before the first store.
  //
  // values[i] at off + i * stride (stride 1: a row, 320: a column of a
  // 320-byte-wide screen, 65535: a row from right to left).
  void write8_run(std::uint16_t seg, std::uint16_t off, const std::uint8_t* values, std::uint32_t count,
                  std::uint16_t stride = 1);
  // `value` at off + i * stride.
  void fill8(std::uint16_t seg, std::uint16_t off, std::uint8_t value, std::uint32_t count, std::uint16_t stride = 1);
  // values[i] at off + i * stride, then again at off + i * stride + second
  // (2 * count stores: a row of bytes each doubled into the row `second`
  // bytes further on, as a picture drawn in blocks two lines high).
  void write8_run_twice(std::uint16_t seg, std::uint16_t off, const std::uint8_t* values, std::uint32_t count,
                        std::uint16_t second, std::uint16_t stride = 1);
  // stores[i].value at base + stores[i].offset, any offsets in any order (a
  // shape's stores kept once, from its first byte, and drawn wherever it lies).
  void write8_list(std::uint16_t seg, const ByteStore* stores, std::uint32_t count, std::uint16_t base = 0);
  Memory& memory() { return memory_; }
  // Direct pointer into conventional memory (DOS buffers); no cost.
  std::uint8_t* ram(std::uint16_t seg, std::uint16_t off) { return memory_.ram(linear(seg, off)); }

  // --- interrupts (interrupts.cpp) ---
  bool interrupt_flag() const { return interrupt_flag_; }
  void cli() { interrupt_flag_ = false; }
  void sti();
  // Registers a handler and returns the far pointer that stands for it. With
  // `at` given, that address is used (it must be free).
  FarPtr register_handler(const std::string& name, InterruptHandler handler);
  FarPtr register_handler_at(FarPtr at, const std::string& name, InterruptHandler handler);
  FarPtr vector(std::uint8_t n);                   // read from 0000:n*4
  void set_vector(std::uint8_t n, FarPtr handler);  // written to 0000:n*4
  // `int n` with the caller's registers.
  void interrupt(std::uint8_t n, Regs& regs);
  // `int n` with the main flow's own registers.
  void interrupt(std::uint8_t n) { interrupt(n, cpu_); }
  // Observers of software interrupts (tests and traces): called before the handler.
  void on_software_interrupt(std::function<void(std::uint8_t, const Regs&)> observer) {
    interrupt_observers_.push_back(std::move(observer));
  }
  std::string handler_name(FarPtr p) const;
  bool in_hardware_interrupt() const { return hardware_depth_ > 0; }

  // The main flow's registers: its stack (SS:SP) and segment registers.
  Regs& cpu() { return cpu_; }

  Pic& pic() { return pic_; }
  Pit& pit() { return pit_; }

  // --- host trace: one line per event, e.g. "part run_star_twister begin" ---
  void set_trace_sink(std::function<void(const std::string&)> sink) { trace_sink_ = std::move(sink); }
  void trace(const std::string& line) {
    if (trace_sink_) trace_sink_(line);
  }

 private:
  // One byte of a CPU store: video bytes through the device's shortcut where
  // it covers them (and the device has nothing to do first), otherwise
  // through the device; RAM directly.
  void store8(std::uint32_t a, std::uint8_t v) {
    a &= Memory::kSize - 1;
    if (!memory_.store_video_directly(a, v, now_)) memory_.write8(a, v);
  }
  // write8() of a video byte the fast path does not take: through the
  // device or an event (or both) on the way.
  void write8_through(std::uint32_t a, std::uint8_t v);
  void write32_through(std::uint32_t a, std::uint32_t v);
  // fill32() of a run the common case does not take whole.
  void fill32_through(std::uint16_t seg, std::uint16_t off, std::uint32_t v, std::uint32_t count);
  static void fill_through_shortcut(const VideoStoreShortcut& s, std::uint32_t o, std::uint32_t v, std::uint32_t count);
  // How many of `at_most` video stores from `now` on (store k at now + k *
  // kVideoMemoryCost) begin before `limit`.
  static constexpr std::uint64_t stores_before(Picos now, Picos limit, std::uint64_t at_most) {
    if (limit <= now || at_most == 0) return 0;
    if (limit - now > (at_most - 1) * kVideoMemoryCost) return at_most;  // no division in the common case
    return (limit - now + kVideoMemoryCost - 1) / kVideoMemoryCost;
  }
  // The batches' one loop: stores.at(i) gives the i-th ByteStore and
  // stores.put() makes a stretch of them that the shortcut covers.
  template <class Stores>
  void store_batch(std::uint16_t seg, std::uint32_t count, const Stores& stores);
  void service();
  void run_due_events();
  void deliver_interrupts();
  void hardware_interrupt(std::uint8_t vector);
  const InterruptHandler& handler_for(std::uint8_t n, const char* what);
  void enter_handler(const InterruptHandler& handler, Regs& regs, bool hardware);
  void push_frame(Regs& regs);
  void pop_frame(Regs& regs);
  void install_own_devices();
  void install_bios_vectors();
  void bios_timer_tick(Regs& regs);

  // reset() puts every member below back as a new machine has it.
  Picos now_ = 0;
  Picos next_event_ = kNever;
  bool servicing_events_ = false;
  std::vector<Scheduled*> scheduled_;

  IoBus bus_;
  Memory memory_;
  Pic pic_;
  Pit pit_;
  Regs cpu_;

  bool interrupt_flag_ = true;
  int hardware_depth_ = 0;
  struct Registered {
    std::string name;
    InterruptHandler handler;
  };
  std::unordered_map<std::uint32_t, Registered> handlers_;
  static constexpr std::uint16_t kFirstHandlerOffset = 0x1000;
  std::uint16_t next_handler_offset_ = kFirstHandlerOffset;
  std::vector<std::function<void(std::uint8_t, const Regs&)>> interrupt_observers_;
  std::function<void(const std::string&)> trace_sink_;
};

}  // namespace pc
