#include "platform/gf1/gf1.h"

namespace pc {

Gf1::Gf1(Machine& machine, std::uint16_t base) : machine_(machine), base_(base) {
  machine_.bus().claim_range(base_, 0x10, this);
  machine_.bus().claim_range(static_cast<std::uint16_t>(base_ + 0x100), 0x10, this);
}

void Gf1::catch_up() {}
std::uint8_t Gf1::in8(std::uint16_t) { return 0xFF; }
void Gf1::out8(std::uint16_t, std::uint8_t) {}

}  // namespace pc
