// The fuzz target's card: follows the GF1 register protocol only as far as
// the sample-memory address goes, and keeps the highest address written and
// the writes past the card's 1 MB. It logs nothing and holds no copy of
// sample memory, so a module's upload costs the player's port writes alone;
// runs of the upload come in one call, as the card takes them.
#pragma once
#include <algorithm>
#include <cstdint>

#include "platform/core/machine.h"
#include "platform/gf1/sample_upload.h"

namespace player_test {

class SampleMemoryWatch : public pc::IoDevice, public pc::gf1::SampleUploadPort {
 public:
  explicit SampleMemoryWatch(pc::Machine& machine, std::uint16_t base = 0x220) : base_(base) {
    machine.bus().claim_range(0x200, 0x180, this);
  }

  std::uint8_t in8(std::uint16_t) override { return 0; }
  bool read_has_no_effect(std::uint16_t) const override { return true; }
  void out8(std::uint16_t port, std::uint8_t value) override {
    if (port == base_ + 0x103) {
      reg_ = value;
    } else if (port == base_ + 0x105) {
      data_write(value);
    } else if (port == base_ + 0x107) {
      const std::uint32_t address = (std::uint32_t{dram_high_} << 16) | dram_low_;
      note_addresses(address, address + 1);
    }
  }
  bool out16(std::uint16_t port, std::uint16_t value) override {
    if (port != base_ + 0x104) return false;
    data_write(value);
    return true;
  }

  bool upload_run(std::uint16_t base, std::uint32_t address, const std::uint8_t*, std::size_t count,
                  std::uint8_t) override {
    if (base != base_) return false;
    if (count == 0) return true;
    // The address registers hold 24 bits (16 low, 8 high): the run covers
    // [first, first + count) of that space, wrapping at most once.
    const std::uint64_t first = address & 0xFFFFFF;
    const std::uint64_t end = first + count;
    note_addresses(first, std::min<std::uint64_t>(end, 1u << 24));
    if (end > (1u << 24)) note_addresses(0, end - (1u << 24));
    const std::uint32_t last = address + static_cast<std::uint32_t>(count - 1);
    reg_ = 0x44;
    dram_low_ = static_cast<std::uint16_t>(last);
    dram_high_ = static_cast<std::uint8_t>(last >> 16);
    return true;
  }

  static constexpr std::uint32_t kDramBytes = 1u << 20;
  int dram_writes_outside = 0;
  std::int64_t highest_dram_address = -1;

 private:
  // The writes to addresses [first, end) of the 24-bit space.
  void note_addresses(std::uint64_t first, std::uint64_t end) {
    if (end > kDramBytes) dram_writes_outside += static_cast<int>(end - std::max<std::uint64_t>(first, kDramBytes));
    if (first < kDramBytes)
      highest_dram_address = std::max<std::int64_t>(highest_dram_address, std::min<std::int64_t>(end, kDramBytes) - 1);
  }
  void data_write(std::uint16_t value) {
    if (reg_ == 0x43) dram_low_ = value;
    if (reg_ == 0x44) dram_high_ = static_cast<std::uint8_t>(value);
  }
  std::uint16_t base_;
  std::uint8_t reg_ = 0;
  std::uint16_t dram_low_ = 0;
  std::uint8_t dram_high_ = 0;
};

}  // namespace player_test
