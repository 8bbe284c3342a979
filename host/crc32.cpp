#include "host/crc32.h"

#include <zlib.h>

namespace host {

// zlib's implementation of the same CRC: several bytes a step, which matters
// for the trace's checksum of every frame (some 650 MB in a whole show).
std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
  return static_cast<std::uint32_t>(::crc32_z(crc, data, size));
}

}  // namespace host
