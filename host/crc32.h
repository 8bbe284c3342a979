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

}  // namespace host
