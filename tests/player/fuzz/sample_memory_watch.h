// The fuzz target's card: follows the GF1 register protocol only as far as
// the sample-memory address goes, and keeps the highest address written and
// the writes past the card's 1 MB. It logs nothing and holds no copy of
// sample memory, so a module's upload costs the player's port writes alone.
#pragma once
#include <algorithm>
#include <cstdint>

#include "platform/core/machine.h"

namespace player_test {

class SampleMemoryWatch : public pc::IoDevice {
 public:
  explicit SampleMemoryWatch(pc::Machine& machine, std::uint16_t base = 0x220) : base_(base) {
    machine.bus().claim_range(0x200, 0x180, this);
  }

  std::uint8_t in8(std::uint16_t) override { return 0; }
  void out8(std::uint16_t port, std::uint8_t value) override {
    if (port == base_ + 0x103) {
      reg_ = value;
    } else if (port == base_ + 0x105) {
      data_write(value);
    } else if (port == base_ + 0x107) {
      const std::uint32_t address = (std::uint32_t{dram_high_} << 16) | dram_low_;
      if (address >= kDramBytes)
        ++dram_writes_outside;
      else
        highest_dram_address = std::max<std::int64_t>(highest_dram_address, address);
    }
  }
  bool out16(std::uint16_t port, std::uint16_t value) override {
    if (port != base_ + 0x104) return false;
    data_write(value);
    return true;
  }

  static constexpr std::uint32_t kDramBytes = 1u << 20;
  int dram_writes_outside = 0;
  std::int64_t highest_dram_address = -1;

 private:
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
