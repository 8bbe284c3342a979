#pragma once
#include <array>
#include <cstdint>

namespace pc::bios {

// A mode's default DAC: 256 colours of three 6-bit components.
using DacTable = std::array<std::array<std::uint8_t, 3>, 256>;

DacTable default_dac(std::uint8_t mode);

}  // namespace pc::bios
