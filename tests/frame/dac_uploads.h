#pragma once
#include <cstdint>
#include <utility>
#include <vector>

namespace frame_test {

// Palette uploads read back from port writes, as (first colour, bytes) blocks.
using DacBlocks = std::vector<std::pair<int, int>>;

// Follows one port write: a write to 3C8h starts a block at its colour (and
// empties `last_bytes`), a write to 3C9h after one counts in the block (and
// goes into `last_bytes`). Other ports are passed over.
inline void note_dac_write(std::uint16_t port, std::uint8_t value, DacBlocks& blocks,
                           std::vector<std::uint8_t>* last_bytes = nullptr) {
  if (port == 0x3C8) {
    blocks.emplace_back(value, 0);
    if (last_bytes) last_bytes->clear();
  } else if (port == 0x3C9 && !blocks.empty()) {
    ++blocks.back().second;
    if (last_bytes) last_bytes->push_back(value);
  }
}

}  // namespace frame_test
