#pragma once
#include <cstdint>
#include <vector>

namespace pc::gf1 {

// The card's 1 MB of sample memory (signed 8-bit samples as stored). Addresses
// wrap at 1 MB. One guard byte past the end mirrors address 0, so the mixer's
// "next byte" for interpolation at the last address needs no wrap test; 15
// more (always zero) let the mixer read 16 bytes from any address.
class SampleMemory {
 public:
  static constexpr std::uint32_t kSize = 1u << 20;
  static constexpr std::uint32_t kAddressMask = kSize - 1;

  SampleMemory() : bytes_(kSize + 16, 0) {}

  std::uint8_t read(std::uint32_t address) const { return bytes_[address & kAddressMask]; }
  void write(std::uint32_t address, std::uint8_t value) {
    address &= kAddressMask;
    bytes_[address] = value;
    if (address == 0) bytes_[kSize] = value;
  }

  // kSize + 16 bytes: the one at kSize a copy of the first, then zeros.
  const std::int8_t* samples() const { return reinterpret_cast<const std::int8_t*>(bytes_.data()); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace pc::gf1
