#pragma once
#include <cstdint>

#include "platform/core/store_batch.h"
#include "platform/core/time.h"

namespace pc {

// A device in the video part of the address space (A0000h-BFFFFh). The part
// of it the device decodes, its window, takes the CPU's reads and stores; the
// rest of the range answers nothing (a read gives FFh, a store goes nowhere).
// The machine sends the device only accesses inside the window, as offsets
// from its first byte.
//
// A store is made at a moment, and the device may need to bring something up
// to date before a store of a moment at or after its horizon (a display draws
// the lines the beam has passed, which show the memory as it was). The
// machine calls bring_up_to_date() before such a store and cuts its stretches
// of stores where the horizon falls, and where an event falls: every store
// the device is handed begins before its horizon and before the next event.
class MemoryDevice {
 public:
  static constexpr std::uint32_t kRangeFirst = 0xA0000;
  static constexpr std::uint32_t kRangeEnd = 0xC0000;

  virtual ~MemoryDevice() = default;
  virtual std::uint8_t mem_read8(std::uint32_t offset) = 0;
  // A byte stored at the machine's present moment.
  virtual void mem_write8(std::uint32_t offset, std::uint8_t value) = 0;
  // `count` doublewords of `value`, low byte first, from `offset` on (rep
  // stosd, or one doubleword store): doubleword k, its four bytes at one
  // moment, at the machine's present moment + k * kVideoMemoryCost.
  virtual void mem_fill32(std::uint32_t offset, std::uint32_t value, std::uint32_t count) {
    for (std::uint32_t k = 0; k < count; ++k)
      for (std::uint32_t b = 0; b < 4; ++b) mem_write8(offset + 4 * k + b, static_cast<std::uint8_t>(value >> (8 * b)));
  }
  // A stretch of a batch's stores (see StoreStretch).
  virtual void mem_store(const StoreStretch& stretch) {
    for (std::uint32_t k = 0; k < stretch.count; ++k)
      mem_write8(stretch.window_offset(k), stretch.batch.at(stretch.first + k).value);
  }
  // (mem_fill32() and mem_store() go byte by byte through mem_write8() by
  // default, for a device to which the moments inside them make no difference.)

  // Before a store at or after the horizon, at the machine's present moment.
  virtual void bring_up_to_date() {}

  std::uint32_t window_first() const { return window_first_; }
  std::uint32_t window_size() const { return window_size_; }
  Picos store_horizon() const { return store_horizon_; }

 protected:
  // [first, first + size) within the video range.
  void set_window(std::uint32_t first, std::uint32_t size) {
    window_first_ = first;
    window_size_ = size;
  }
  void set_store_horizon(Picos t) { store_horizon_ = t; }

 private:
  std::uint32_t window_first_ = kRangeFirst;
  std::uint32_t window_size_ = kRangeEnd - kRangeFirst;
  Picos store_horizon_ = kNever;
};

}  // namespace pc
