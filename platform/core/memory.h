#pragma once
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/core/time.h"

namespace pc {

// A device mapped into the memory space (the VGA's window at A0000h-BFFFFh).
class MemoryDevice {
 public:
  virtual ~MemoryDevice() = default;
  virtual std::uint8_t mem_read8(std::uint32_t address) = 0;
  virtual void mem_write8(std::uint32_t address, std::uint8_t value) = 0;
  // `count` 32-bit stores of `value` from `address` up, each as four byte
  // writes in ascending order (rep stosd); a device may do the run in bulk.
  virtual void mem_fill32(std::uint32_t address, std::uint32_t value, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i)
      for (std::uint32_t b = 0; b < 4; ++b) mem_write8(address + 4 * i + b, static_cast<std::uint8_t>(value >> (8 * b)));
  }
};

// A shortcut the video device offers for its most common CPU writes: the
// byte goes straight into its planes, with no call into the device. The
// device keeps it up to date and turns it off (size 0) whenever a write needs
// its full path (other write modes, logic operations, odd/even addressing).
struct VideoStoreShortcut {
  enum class Layout : std::uint8_t { chain4, planar };
  Layout layout = Layout::planar;
  std::uint32_t first = 0;             // linear address of the window's first byte
  std::uint32_t size = 0;              // bytes in the window; 0: no shortcut
  std::uint8_t map_mask = 0;           // chain4: the planes a write reaches, one bit each
  std::uint32_t plane_bytes = 0;       // planar: FFh in the byte of each plane a write reaches
  std::uint8_t* planes = nullptr;      // four bytes per plane offset, plane 0 first
  std::uint64_t* generation = nullptr; // counts every change of the planes
  Picos horizon = kNever;              // stores at or after this moment go to the device
};

// The 1 MB real-mode address space. Conventional memory is plain RAM; the video
// window goes to the video device.
class Memory {
 public:
  static constexpr std::uint32_t kSize = 1u << 20;
  static constexpr std::uint32_t kVideoFirst = 0xA0000;
  static constexpr std::uint32_t kVideoEnd = 0xC0000;

  Memory() : ram_(kSize, 0) {}

  // `count` bytes of the address space from linear address `first`.
  struct Stretch {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
  };
  static constexpr Stretch kWholeRam{0, kSize};

  // As new: all RAM zero, no video device, no shortcut. The storage stays
  // (a machine reset once per fuzz input maps no fresh megabyte).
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
    video_ = nullptr;
    shortcut_ = VideoStoreShortcut{};
  }
  // Whether every byte of RAM is zero.
  bool ram_is_zero() const {
    for (std::uint32_t p = 0; p < kSize; p += kPage)
      if (!page_is_zero(p)) return false;
    return true;
  }

  static constexpr bool is_video(std::uint32_t a) { return a >= kVideoFirst && a < kVideoEnd; }
  void map_video(MemoryDevice* device) { video_ = device; }
  MemoryDevice* video_device() const { return video_; }

  std::uint8_t read8(std::uint32_t a) {
    a &= kSize - 1;
    if (is_video(a)) return video_ ? video_->mem_read8(a) : 0xFF;
    return ram_[a];
  }
  void write8(std::uint32_t a, std::uint8_t v) {
    a &= kSize - 1;
    if (is_video(a)) {
      if (video_) video_->mem_write8(a, v);
      return;
    }
    ram_[a] = v;
  }

  VideoStoreShortcut& video_shortcut() { return shortcut_; }
  const VideoStoreShortcut& video_shortcut() const { return shortcut_; }
  // A byte stored at moment `now` into the video window through the device's
  // shortcut; false when the shortcut does not cover it and the device must
  // take the write.
  bool store_video_directly(std::uint32_t a, std::uint8_t v, Picos now) {
    const VideoStoreShortcut& s = shortcut_;
    std::uint32_t o = a - s.first;
    if (o >= s.size || now >= s.horizon) return false;
    put_through_shortcut(s, o, v);
    ++*s.generation;
    return true;
  }
  // Byte `o` of the shortcut's window (o < size) set to v, without counting
  // the change: callers count a whole run of stores once.
  static void put_through_shortcut(const VideoStoreShortcut& s, std::uint32_t o, std::uint8_t v) {
    o &= 0xFFFF;
    if (s.layout == VideoStoreShortcut::Layout::chain4) {
      // Byte n of the window is plane n & 3 at plane offset n & ~3.
      std::uint32_t plane = o & 3;
      if ((s.map_mask >> plane) & 1) s.planes[(o & ~3u) * 4 + plane] = v;
    } else {
      std::uint8_t* p = s.planes + o * 4;
      std::uint32_t w;
      std::memcpy(&w, p, 4);
      w = (w & ~s.plane_bytes) | ((v * 0x01010101u) & s.plane_bytes);
      std::memcpy(p, &w, 4);
    }
  }

  // Bytes o..o+3 of the window (o + 3 < size) set to the bytes of v, low
  // byte first, without counting the change.
  static void put_word_through_shortcut(const VideoStoreShortcut& s, std::uint32_t o, std::uint32_t v) {
    if (s.layout == VideoStoreShortcut::Layout::chain4 && s.map_mask == 0x0F && (o & 3) == 0) {
      std::memcpy(s.planes + (o & 0xFFFF) * 4, &v, 4);  // an aligned doubleword is one plane offset, byte b in plane b
      return;
    }
    for (std::uint32_t b = 0; b < 4; ++b) put_through_shortcut(s, o + b, static_cast<std::uint8_t>(v >> (8 * b)));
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

  std::vector<std::uint8_t> ram_;
  MemoryDevice* video_ = nullptr;
  VideoStoreShortcut shortcut_;
};

}  // namespace pc
