#pragma once
#include <cstdint>
#include <vector>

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

// The 1 MB real-mode address space. Conventional memory is plain RAM; the video
// window goes to the video device.
class Memory {
 public:
  static constexpr std::uint32_t kSize = 1u << 20;
  static constexpr std::uint32_t kVideoFirst = 0xA0000;
  static constexpr std::uint32_t kVideoEnd = 0xC0000;

  Memory() : ram_(kSize, 0) {}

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

  // Direct view of conventional memory (no device, no cost) for DOS buffers.
  std::uint8_t* ram(std::uint32_t a) { return ram_.data() + (a & (kSize - 1)); }
  const std::uint8_t* ram(std::uint32_t a) const { return ram_.data() + (a & (kSize - 1)); }

 private:
  std::vector<std::uint8_t> ram_;
  MemoryDevice* video_ = nullptr;
};

}  // namespace pc
