#pragma once
#include <filesystem>

#include "platform/bios/video_bios.h"
#include "platform/core/machine.h"
#include "platform/dos/dos.h"
#include "platform/gf1/gf1.h"
#include "platform/vga/vga.h"

namespace pc {

// The whole emulated PC a program runs on: the core with its VGA, video BIOS,
// GF1 card at 220h and DOS serving files from one folder.
struct Pc {
  explicit Pc(const std::filesystem::path& data_directory)
      : vga(machine), video_bios(machine, vga), gf1(machine), dos(machine, data_directory) {}

  Machine machine;
  Vga vga;
  VideoBios video_bios;
  Gf1 gf1;
  Dos dos;
};

// A program's entry: runs on the PC until it ends through DOS (ProgramExit).
using ProgramMain = void (*)(Pc&);

}  // namespace pc
