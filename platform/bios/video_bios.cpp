#include "platform/bios/video_bios.h"

namespace pc {

VideoBios::VideoBios(Machine& machine, Vga& vga) : machine_(machine), vga_(vga) {
  FarPtr entry = machine_.register_handler("video bios", [this](Regs& r) {
    if (r.ah() == 0x00) set_mode(r.al());
  });
  machine_.set_vector(0x10, entry);
}

void VideoBios::set_mode(std::uint8_t) {}

}  // namespace pc
