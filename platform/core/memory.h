#pragma once
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/core/memory_device.h"

namespace pc {

// The 1 MB real-mode address space. Conventional memory is plain RAM; the video
// range goes to the video device, where its window lies.
class Memory {
 public:
  static constexpr std::uint32_t kSize = 1u << 20;
  static constexpr std::uint32_t kVideoFirst = MemoryDevice::kRangeFirst;
  static constexpr std::uint32_t kVideoEnd = MemoryDevice::kRangeEnd;

  Memory() : ram_(kSize, 0) {}
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;

  // `count` bytes of the address space from linear address `first`.
  struct Stretch {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
  };
  static constexpr Stretch kWholeRam{0, kSize};

  // As new: all RAM zero, no video device. The storage stays (a machine reset
  // once per fuzz input maps no fresh megabyte).
  void reset() { reset(std::span(&kWholeRam, 1)); }
  // As reset(), for a caller that knows where RAM can have been written
  // since it was last all zero: only the pages `written` touches are looked
  // at, and the RAM is as new only if nothing was written outside them.
  void reset(std::span<const Stretch> written) {
    // Most pages were never written: reading a page to find it all zero
    // costs less than writing it again.
    for (const Stretch& s : written) {
      if (s.count == 0 || s.first >= kSize) continue;
      const std::uint32_t end = s.count > kSize - s.first ? kSize : s.first + s.count;
      for (std::uint32_t p = s.first & ~(kPage - 1); p < end; p += kPage)
        if (!page_is_zero(p)) std::memset(ram_.data() + p, 0, kPage);
    }
    video_ = &no_video_;
  }
  // Whether every byte of RAM is zero.
  bool ram_is_zero() const {
    for (std::uint32_t p = 0; p < kSize; p += kPage)
      if (!page_is_zero(p)) return false;
    return true;
  }

  static constexpr bool is_video(std::uint32_t a) { return a >= kVideoFirst && a < kVideoEnd; }
  void map_video(MemoryDevice* device) { video_ = device ? device : &no_video_; }
  MemoryDevice* video_device() const { return video_ == &no_video_ ? nullptr : video_; }
  // The video device; with none mapped, one whose window holds no byte.
  MemoryDevice& video() const { return *video_; }
  // Where linear address `a` lies in the video device's window (its size or
  // more: outside it).
  std::uint32_t window_offset(std::uint32_t a) const { return a - video_->window_first(); }
  // Whether the `bytes` bytes from window offset `o` all lie in the window.
  bool in_window(std::uint32_t o, std::uint32_t bytes) const {
    return o < video_->window_size() && video_->window_size() - o >= bytes;
  }

  std::uint8_t read8(std::uint32_t a) {
    a &= kSize - 1;
    if (!is_video(a)) return ram_[a];
    const std::uint32_t o = window_offset(a);
    return in_window(o, 1) ? video_->mem_read8(o) : 0xFF;
  }
  // Direct view of conventional memory (no device, no cost) for DOS buffers.
  std::uint8_t* ram(std::uint32_t a) { return ram_.data() + (a & (kSize - 1)); }
  const std::uint8_t* ram(std::uint32_t a) const { return ram_.data() + (a & (kSize - 1)); }
  // read(byte) with byte(o) the RAM byte at offset o of the segment whose
  // first byte is linear address `first`: past FFFFFh the addresses wrap
  // round to 0, as the CPU's do (a segment from F001h up). No device, no
  // cost, as ram(). A segment that does not wrap is read straight.
  template <class Read>
  void read_segment(std::uint32_t first, Read&& read) const {
    first &= kSize - 1;
    const std::uint8_t* const ram = ram_.data();
    if (first + 0xFFFF < kSize) {
      read([segment = ram + first](std::uint16_t o) { return segment[o]; });
    } else {
      read([ram, first](std::uint16_t o) { return ram[(first + o) & (kSize - 1)]; });
    }
  }

 private:
  static constexpr std::uint32_t kPage = 4096;
  bool page_is_zero(std::uint32_t p) const {
    std::uint64_t any = 0;
    for (std::uint32_t i = 0; i < kPage; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, ram_.data() + p + i, 8);
      any |= w;
    }
    return any == 0;
  }

  // What answers in the video range while no device is mapped: nothing.
  class NoVideo : public MemoryDevice {
   public:
    NoVideo() { set_window(kVideoFirst, 0); }
    std::uint8_t mem_read8(std::uint32_t) override { return 0xFF; }
    void mem_write8(std::uint32_t, std::uint8_t) override {}
  };

  std::vector<std::uint8_t> ram_;
  NoVideo no_video_;
  MemoryDevice* video_ = &no_video_;
};

}  // namespace pc
