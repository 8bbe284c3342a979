#pragma once
#include <cstdint>

namespace pc {

// A segment:offset pair as stored in the interrupt vector table (offset in the
// low word, segment in the high word).
struct FarPtr {
  std::uint16_t offset = 0;
  std::uint16_t segment = 0;

  constexpr std::uint32_t packed() const { return (std::uint32_t{segment} << 16) | offset; }
  static constexpr FarPtr from_packed(std::uint32_t v) {
    return FarPtr{static_cast<std::uint16_t>(v), static_cast<std::uint16_t>(v >> 16)};
  }
  friend constexpr bool operator==(FarPtr a, FarPtr b) = default;
};

// Real-mode linear address with the 1 MB wrap of an 8086 (A20 off).
constexpr std::uint32_t linear(std::uint16_t segment, std::uint16_t offset) {
  return ((std::uint32_t{segment} << 4) + offset) & 0xFFFFFu;
}

}  // namespace pc
