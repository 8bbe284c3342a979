/*
 * Attaches the card to ports, video memory and scheduler; writes are dropped and reads give FFh.
 */
#include "platform/vga/vga.h"

namespace pc {

Vga::Vga(Machine& machine) : machine_(machine) {
  // Covers 3C0h-3DFh, so the colour CRTC ports at 3D4h are included.
  machine_.bus().claim_range(0x3C0, 0x20, this);
  machine_.memory().map_video(this);
  machine_.add_scheduled(this);
}

std::uint8_t Vga::in8(std::uint16_t) { return 0xFF; }
void Vga::out8(std::uint16_t, std::uint8_t) {}
std::uint8_t Vga::mem_read8(std::uint32_t) { return 0xFF; }
void Vga::mem_write8(std::uint32_t, std::uint8_t) {}

}  // namespace pc
