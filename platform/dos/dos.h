#pragma once
#include <cstdint>
#include <filesystem>

#include "platform/core/machine.h"

namespace pc {

// DOS as the programs use it (interrupt 21h): memory arena, files of the
// current directory, "$" strings, exec and exit. (Being filled in.)
class Dos {
 public:
  Dos(Machine& machine, std::filesystem::path current_directory);

  // Sets up the program's block and PSP and the registers DOS starts a program
  // with. Called once by the host before the program's entry runs.
  void start_program();
  std::uint16_t psp() const { return psp_; }

 private:
  void dispatch(Regs& r);

  Machine& machine_;
  std::filesystem::path directory_;
  std::uint16_t psp_ = 0;
};

}  // namespace pc
