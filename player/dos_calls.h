// The DOS services the player uses (interrupt 21h), each with the result DOS
// reports. Every call works on a copy of the main flow's registers, so the
// caller's registers change only where the player's entries say they do; a
// read never reports more bytes than it asked for.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/core/machine.h"

namespace player {

class DosCalls {
 public:
  explicit DosCalls(pc::Machine& machine) : machine_(machine) {}

  // 3Dh, access mode 0, name at name (ASCIIZ).
  std::optional<std::uint16_t> open(pc::FarPtr name);
  // 3Fh into segment:offset; the count actually read (0 on an error).
  std::uint16_t read(std::uint16_t handle, std::uint16_t count, std::uint16_t segment, std::uint16_t offset);
  // 42h, method 0 (from the start of the file).
  bool seek(std::uint16_t handle, std::uint32_t position);
  void close(std::uint16_t handle);  // 3Eh
  std::optional<std::uint16_t> allocate(std::uint16_t paragraphs);  // 48h
  void free(std::uint16_t segment);  // 49h

 private:
  pc::Machine& machine_;
};

}  // namespace player
