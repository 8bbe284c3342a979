#pragma once
#include <array>
#include <cstdint>

namespace pc::bios {

// The register values a BIOS mode set loads into the VGA.
struct ModeTable {
  std::uint8_t mode;
  std::uint8_t misc;
  std::array<std::uint8_t, 5> sequencer;
  std::array<std::uint8_t, 25> crtc;
  std::array<std::uint8_t, 9> graphics;
  std::array<std::uint8_t, 21> attribute;
  bool text;
  std::uint8_t columns;
  std::uint8_t rows;
  std::uint8_t char_height;
};

// The table for mode 03h, 0Dh or 13h; nullptr for any other mode.
const ModeTable* find_mode_table(std::uint8_t mode);

}  // namespace pc::bios
