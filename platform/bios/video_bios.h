#pragma once
#include "platform/core/machine.h"
#include "platform/vga/vga.h"

namespace pc {

// Interrupt 10h, function 00h: mode set for modes 03h, 0Dh and 13h. (Being filled in.)
class VideoBios {
 public:
  VideoBios(Machine& machine, Vga& vga);
  void set_mode(std::uint8_t mode);

 private:
  Machine& machine_;
  Vga& vga_;
};

}  // namespace pc
