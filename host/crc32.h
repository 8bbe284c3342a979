#pragma once
#include <cstddef>
#include <cstdint>

namespace host {

// CRC-32 as used by PNG, zip and Ethernet (IEEE 802.3, reflected polynomial
// EDB88320h, initial value and final XOR FFFFFFFFh). `crc` continues a
// running checksum: crc32(b, n2, crc32(a, n1)) == crc32(a + b).
std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);

// The same CRC, always computed a table step at a time (whatever the processor
// offers); the tests hold the fast path against it.
std::uint32_t reference_crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);

// The CRC of two buffers one after the other from their own CRCs, for a
// second buffer of a length fixed in advance:
// Crc32Join(b.size())(crc32(a), crc32(b)) == crc32(a + b).
class Crc32Join {
 public:
  explicit Crc32Join(std::size_t second_length);
  std::uint32_t operator()(std::uint32_t first, std::uint32_t second) const;

 private:
  std::uint32_t shift_;  // x^(8 * second_length) modulo the polynomial
};

}  // namespace host
