/*
 * Keeps the emulated clock and makes time pass with the program's accesses. A port or memory
 * access takes effect first and then adds its cost through advance(). Once the clock reaches
 * next_event_, the cached earliest device event, service() runs the due events and then delivers
 * the interrupts they raised. Waits move the clock from event to event instead of looping through
 * reads.
 */
#include "platform/core/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace pc {

Machine::Machine() : pit_(*this) { install_own_devices(); }

void Machine::reset(std::span<const Memory::Stretch> ram_written) {
  now_ = 0;
  next_event_ = kNever;
  servicing_events_ = false;
  scheduled_.clear();
  bus_.reset();
  memory_.reset(ram_written);
  pic_ = Pic{};
  pit_ = Pit(*this);
  cpu_ = Regs{};
  interrupt_flag_ = true;
  hardware_depth_ = 0;
  handlers_.clear();
  next_handler_offset_ = kFirstHandlerOffset;
  interrupt_observers_.clear();
  trace_sink_ = nullptr;
  // Has to come last: it writes vectors into RAM and registers handlers at fixed addresses, which
  // throws if the old handlers are still there.
  install_own_devices();
}

void Machine::install_own_devices() {
  pic_.install(bus_);
  pit_.install(bus_);
  add_scheduled(&pit_);
  install_bios_vectors();
}

void Machine::add_scheduled(Scheduled* device) {
  scheduled_.push_back(device);
  reschedule();
}

void Machine::reschedule() {
  Picos next = kNever;
  for (Scheduled* s : scheduled_) next = std::min(next, s->next_event());
  next_event_ = next;
}

void Machine::run_due_events() {
  // Device events never run program code, so this loop is not reentered;
  // interrupts raised here are delivered afterwards.
  if (servicing_events_) return;
  servicing_events_ = true;
  while (next_event_ <= now_) {
    Scheduled* due = nullptr;
    Picos when = kNever;
    // Picks the earliest event by scanning all devices; the strict comparison gives a tie to the
    // device added first.
    for (Scheduled* s : scheduled_) {
      Picos t = s->next_event();
      if (t < when) {
        when = t;
        due = s;
      }
    }
    if (!due || when > now_) break;
    // The device gets the event's own time, which may lie before now_ when one access stepped past
    // several events.
    due->run_event(when);
    reschedule();
  }
  servicing_events_ = false;
  reschedule();
}

void Machine::service() {
  run_due_events();
  deliver_interrupts();
}

void Machine::run_until(Picos t) {
  while (now_ < t) {
    // Stops at each event on the way: from 100 to 500 with an event at 300, the clock goes to 300,
    // serves it, then goes on. The max keeps an overdue event from turning the clock back.
    now_ = std::min(t, std::max(next_event_, now_));
    service();
  }
}

std::uint8_t Machine::in8(std::uint16_t port) {
  // Read before the cost is added, so the value is the one at the start of the access.
  std::uint8_t v = bus_.in8(port);
  advance(kPortAccessCost);
  return v;
}

std::uint16_t Machine::in16(std::uint16_t port) {
  std::uint16_t v = bus_.in16(port);
  advance(kPortAccessCost);
  return v;
}

void Machine::out8(std::uint16_t port, std::uint8_t value) {
  bus_.out8(port, value);
  advance(kPortAccessCost);
  if (port == Pic::kCommandPort || port == Pic::kMaskPort) deliver_interrupts();  // a latched request may follow
}

void Machine::wait_port(std::uint16_t port, std::uint8_t mask, std::uint8_t value) {
  for (;;) {
    // Read again after every jump, since an interrupt served on the way may have changed the
    // device.
    if ((in8(port) & mask) == value) return;
    IoDevice* device = bus_.device_at(port);
    Picos when = device ? device->when_port_matches(port, mask, value, now_) : kNever;
    if (when == kNever) {
      char msg[160];
      std::snprintf(msg, sizeof msg,
                    "the program waits for port %03Xh to read %02Xh under mask %02Xh, which can never happen",
                    port, value, mask);
      throw MachineFault(msg);
    }
    // The next read of the loop happens once the bits have changed.
    run_until(std::max(when, now_));
  }
}

std::uint8_t Machine::read8(std::uint16_t seg, std::uint16_t off) {
  std::uint32_t a = linear(seg, off);
  std::uint8_t v = memory_.read8(a);
  if (Memory::is_video(a)) advance(kVideoMemoryCost);
  return v;
}

std::uint16_t Machine::read16(std::uint16_t seg, std::uint16_t off) {
  std::uint32_t a = linear(seg, off);
  std::uint16_t v = static_cast<std::uint16_t>(memory_.read8(a) | (memory_.read8(a + 1) << 8));
  if (Memory::is_video(a)) advance(kVideoMemoryCost);
  return v;
}

std::uint32_t Machine::read32(std::uint16_t seg, std::uint16_t off) {
  std::uint32_t a = linear(seg, off);
  std::uint32_t v = 0;
  // Lowest address is the lowest byte: 78 56 34 12 reads as 12345678h.
  for (int i = 0; i < 4; ++i) v |= std::uint32_t{memory_.read8(a + i)} << (8 * i);
  if (Memory::is_video(a)) advance(kVideoMemoryCost);
  return v;
}

void Machine::write16(std::uint16_t seg, std::uint16_t off, std::uint16_t v) {
  const std::uint32_t a = linear(seg, off);
  store8(a, static_cast<std::uint8_t>(v));
  store8(a + 1, static_cast<std::uint8_t>(v >> 8));
  // Charged after both bytes, so no event or interrupt falls between them.
  if (Memory::is_video(a)) advance(kVideoMemoryCost);
}

void Machine::write32(std::uint16_t seg, std::uint16_t off, std::uint32_t v) {
  const std::uint32_t a = linear(seg, off);
  const std::uint32_t o = memory_.window_offset(a);
  if (memory_.in_window(o, 4)) {
    video_for_store().mem_fill32(o, v, 1);  // the four bytes in the window: one store of the device's
  } else {
    // A run not wholly inside the window is routed byte by byte, each to the device, to RAM or
    // nowhere.
    for (std::uint32_t b = 0; b < 4; ++b) store8(a + b, static_cast<std::uint8_t>(v >> (8 * b)));
  }
  if (Memory::is_video(a)) advance(kVideoMemoryCost);
}

}  // namespace pc
