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
    for (Scheduled* s : scheduled_) {
      Picos t = s->next_event();
      if (t < when) {
        when = t;
        due = s;
      }
    }
    if (!due || when > now_) break;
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
    now_ = std::min(t, std::max(next_event_, now_));
    service();
  }
}

std::uint8_t Machine::in8(std::uint16_t port) {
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
  for (int i = 0; i < 4; ++i) v |= std::uint32_t{memory_.read8(a + i)} << (8 * i);
  if (Memory::is_video(a)) advance(kVideoMemoryCost);
  return v;
}

void Machine::write8_through(std::uint32_t a, std::uint8_t v) {
  store8(a, v);
  advance(kVideoMemoryCost);
}

void Machine::write16(std::uint16_t seg, std::uint16_t off, std::uint16_t v) {
  std::uint32_t a = linear(seg, off);
  store8(a, static_cast<std::uint8_t>(v));
  store8(a + 1, static_cast<std::uint8_t>(v >> 8));
  if (Memory::is_video(a)) advance(kVideoMemoryCost);
}

void Machine::write32_through(std::uint32_t a, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) store8(a + i, static_cast<std::uint8_t>(v >> (8 * i)));
  if (Memory::is_video(a)) advance(kVideoMemoryCost);
}

// `count` doublewords of v from byte o of the shortcut's window up (o + 4 * count <= size).
void Machine::fill_through_shortcut(const VideoStoreShortcut& s, std::uint32_t o, std::uint32_t v,
                                    std::uint32_t count) {
  std::uint8_t* const planes = s.planes;
  // Four plane offsets hold 16 bytes of the planes; a run that does not wrap
  // at 64 KB is one stretch of them.
  const bool no_wrap = (o & 0xFFFF) + 4 * count <= 0x10000;
  std::uint8_t* const first = planes + (o & 0xFFFF) * 4;
  if (s.layout == VideoStoreShortcut::Layout::chain4 && s.map_mask == 0x0F && (o & 3) == 0) {
    // An aligned doubleword is one plane offset, byte b in plane b.
    if (no_wrap) {
      for (std::uint32_t i = 0; i < count; ++i) std::memcpy(first + 16 * i, &v, 4);
    } else {
      for (std::uint32_t i = 0; i < count; ++i) std::memcpy(planes + ((o + 4 * i) & 0xFFFF) * 4, &v, 4);
    }
  } else if (s.layout == VideoStoreShortcut::Layout::planar && s.plane_bytes == 0xFFFFFFFFu) {
    // Byte b of the doubleword fills all four planes at the b-th of its
    // offsets: the 16 bytes of one doubleword are bytes 0 and 1 spread
    // (low), then bytes 2 and 3 spread (high).
    const std::uint64_t low = (v & 0xFF) * 0x01010101u | std::uint64_t{(v >> 8) & 0xFF} * 0x0101010100000000u;
    const std::uint64_t high = ((v >> 16) & 0xFF) * 0x01010101u | std::uint64_t{v >> 24} * 0x0101010100000000u;
    if (no_wrap) {
      for (std::uint32_t i = 0; i < count; ++i) {
        std::memcpy(first + 16 * i, &low, 8);
        std::memcpy(first + 16 * i + 8, &high, 8);
      }
    } else {
      for (std::uint32_t i = 0; i < count; ++i)
        for (std::uint32_t b = 0; b < 4; ++b) {
          const std::uint32_t spread = ((v >> (8 * b)) & 0xFF) * 0x01010101u;
          std::memcpy(planes + ((o + 4 * i + b) & 0xFFFF) * 4, &spread, 4);
        }
    }
  } else {
    for (std::uint32_t i = 0; i < count; ++i) Memory::put_word_through_shortcut(s, o + 4 * i, v);
  }
}

void Machine::fill32_through(std::uint16_t seg, std::uint16_t off, std::uint32_t v, std::uint32_t count) {
  while (count > 0) {
    const std::uint32_t a = linear(seg, off);
    MemoryDevice* const video = memory_.video_device();
    if (video && Memory::is_video(a)) {
      // The doublewords before the offset wraps and inside the video window.
      std::uint32_t n = std::min(count, (0xFFFFu - off) / 4 + 1);
      n = std::min(n, (Memory::kVideoEnd - a) / 4);
      const VideoStoreShortcut s = memory_.video_shortcut();  // a copy, which the planes' bytes cannot overlap
      const std::uint32_t o = a - s.first;
      if (o < s.size && s.size - o >= 4) {
        // As far as the shortcut covers the run, the stores go straight into
        // the planes, each starting before the horizon and before the next
        // event (which comes once the last of them has ended).
        const std::uint64_t k =
            stores_before(now_, std::min(s.horizon, next_event_), std::min(n, (s.size - o) / 4));
        if (k > 0) {
          fill_through_shortcut(s, o, v, static_cast<std::uint32_t>(k));
          ++*s.generation;
          advance(k * kVideoMemoryCost);
          count -= static_cast<std::uint32_t>(k);
          off = static_cast<std::uint16_t>(off + 4 * k);
          continue;
        }
        // The horizon or an event comes first: this store the usual way, the
        // shortcut looked at again after it.
      } else if (n > 0) {
        // The device takes the run in bulk, cut at the next device event so
        // that events and interrupts come between the same two stores as
        // they would one store at a time.
        n = next_event_ > now_ ? static_cast<std::uint32_t>(stores_before(now_, next_event_, n)) : 1;
        video->mem_fill32(a, v, n);
        advance(n * kVideoMemoryCost);
        count -= n;
        off = static_cast<std::uint16_t>(off + 4 * n);
        continue;
      }
    }
    write32(seg, off, v);
    off = static_cast<std::uint16_t>(off + 4);
    --count;
  }
}

void Machine::copy_to(std::uint16_t seg, std::uint16_t off, const std::uint8_t* src, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) write8(seg, static_cast<std::uint16_t>(off + i), src[i]);
}

}  // namespace pc
