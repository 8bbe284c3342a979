#pragma once
#include <algorithm>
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
#include "platform/core/store_batch.h"
#include "platform/core/time.h"

namespace pc {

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
  // A store into the video range costs kVideoMemoryCost (a word or doubleword
  // as much as a byte) and goes to the video device where its window lies.
  std::uint8_t read8(std::uint16_t seg, std::uint16_t off);
  std::uint16_t read16(std::uint16_t seg, std::uint16_t off);
  std::uint32_t read32(std::uint16_t seg, std::uint16_t off);
  [[gnu::always_inline]] void write8(std::uint16_t seg, std::uint16_t off, std::uint8_t v) {
    const std::uint32_t a = linear(seg, off);
    const std::uint32_t o = memory_.window_offset(a);
    if (memory_.in_window(o, 1)) {
      video_for_store().mem_write8(o, v);
      advance(kVideoMemoryCost);
    } else if (Memory::is_video(a)) {
      advance(kVideoMemoryCost);  // a video byte outside the window: it goes nowhere
    } else {
      *memory_.ram(a) = v;
    }
  }
  void write16(std::uint16_t seg, std::uint16_t off, std::uint16_t v);
  void write32(std::uint16_t seg, std::uint16_t off, std::uint32_t v);
  // rep stosd: `count` doublewords of v from off up.
  [[gnu::always_inline]] void fill32(std::uint16_t seg, std::uint16_t off, std::uint32_t v, std::uint32_t count) {
    // The common case: the window holds the whole run, which does not wrap
    // at 64 KB, and none of it begins at or after the next event or the
    // horizon: one stretch.
    const std::uint32_t o = memory_.window_offset(linear(seg, off));
    if (count > 0 && off + 4 * std::uint64_t{count} <= 0x10000 && memory_.in_window(o, 4 * count)) {
      MemoryDevice& video = video_for_store();
      if (one_stretch(video, count)) {
        video.mem_fill32(o, v, count);
        advance(count * kVideoMemoryCost);
        return;
      }
    }
    fill32_in_stretches(seg, off, v, count);
  }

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
  // The video device for a store now, brought up to date first if the store
  // comes at or after its horizon.
  MemoryDevice& video_for_store() {
    MemoryDevice& video = memory_.video();
    if (now_ >= video.store_horizon()) [[unlikely]] video.bring_up_to_date();
    return video;
  }
  // How many of `at_most` video stores from now on (store k at now + k *
  // kVideoMemoryCost) may go to the device in one stretch: those that begin
  // before the next event and the device's horizon (an event comes once the
  // store during which it falls has ended), at least the first (which begins
  // before them: the device has been brought up to date for it, and every
  // event due has been served).
  std::uint32_t stretch_length(const MemoryDevice& video, std::uint32_t at_most) const {
    const Picos limit = std::min(video.store_horizon(), next_event_);
    const std::uint64_t n = stores_before(now_, limit, at_most);
    return n > 0 ? static_cast<std::uint32_t>(n) : 1;
  }
  // Whether `count` (1 or more) video stores from now on all begin before
  // the next event and the device's horizon: stretch_length(video, count) ==
  // count, as one comparison.
  bool one_stretch(const MemoryDevice& video, std::uint32_t count) const {
    const Picos last = now_ + (count - 1) * kVideoMemoryCost;
    return last < std::min(video.store_horizon(), next_event_);
  }
  static constexpr std::uint64_t stores_before(Picos now, Picos limit, std::uint64_t at_most) {
    if (limit <= now || at_most == 0) return 0;
    if (limit - now > (at_most - 1) * kVideoMemoryCost) return at_most;  // no division in the common case
    return (limit - now + kVideoMemoryCost - 1) / kVideoMemoryCost;
  }
  // One byte of a word or doubleword store, without its cost.
  void store8(std::uint32_t a, std::uint8_t v) {
    a &= Memory::kSize - 1;
    const std::uint32_t o = memory_.window_offset(a);
    if (memory_.in_window(o, 1)) video_for_store().mem_write8(o, v);
    else if (!Memory::is_video(a)) *memory_.ram(a) = v;
  }
  // The batches' one path: stretches of stores inside the video device's
  // window go to the device, cut where an event or the device's horizon
  // falls; the other stores go one at a time.
  void store_batch(std::uint16_t seg, std::uint32_t count, const StoreBatch& batch) {
    // The common case: the window holds every store (the segment starts in
    // it and, if it does not hold the whole segment, the stores' offsets lie
    // below its end) and none of them begins at or after the next event or the
    // horizon: one stretch.
    const std::uint32_t segment = memory_.window_offset(std::uint32_t{seg} << 4);
    const std::uint32_t size = memory_.video().window_size();
    if (count > 0 && segment < size && (size - segment >= 0x10000 || batch.below(0, count, size - segment) == count)) {
      MemoryDevice& video = video_for_store();
      if (one_stretch(video, count)) {
        video.mem_store(StoreStretch{batch, segment, 0, count});
        advance(count * kVideoMemoryCost);
        return;
      }
    }
    batch_in_stretches(seg, count, batch);
  }
  void batch_in_stretches(std::uint16_t seg, std::uint32_t count, const StoreBatch& batch);
  void fill32_in_stretches(std::uint16_t seg, std::uint16_t off, std::uint32_t v, std::uint32_t count);
  // Stores: a batch's or a run of doublewords, as the loop sees them.
  template <class Stores>
  void store_in_stretches(std::uint16_t seg, std::uint32_t count, const Stores& stores);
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
