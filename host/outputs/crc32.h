#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

// CRC-32 as used by PNG, zip and Ethernet (IEEE 802.3, reflected polynomial
// EDB88320h, initial value and final XOR FFFFFFFFh). `crc` continues a
// running checksum: crc32(b, n2, crc32(a, n1)) == crc32(a + b).
std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);

// The same CRC, always computed a table step at a time (whatever the processor
// offers); the tests hold the fast path against it.
std::uint32_t reference_crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);

// The CRC of `count` buffers of `length` bytes each, one after the other,
// from their own CRCs: Crc32Pieces(length, count).join(crcs) is the CRC of
// all count * length bytes.
class Crc32Pieces {
 public:
  Crc32Pieces(std::size_t length, std::size_t count);
  std::uint32_t join(const std::uint32_t* crcs) const;
  // The same, always one piece after the other without the processor's help.
  std::uint32_t reference_join(const std::uint32_t* crcs) const;
  std::size_t length() const { return length_; }
  std::size_t count() const { return shifts_.size(); }

 private:
  std::size_t length_;
  std::uint32_t step_;                 // x^(8 * length) modulo the polynomial
  std::vector<std::uint32_t> shifts_;  // piece i: x^(8 * length * (count - 1 - i)) modulo the polynomial
};

}  // namespace host
