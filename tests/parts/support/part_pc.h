#pragma once
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/dos_requests.h"
#include "platform/pc/pc.h"
#include "tests/frame/temp_folder.h"

namespace part_test {

// A fresh PC to run one part on by itself: DOS serves a temporary folder of
// its own, and a program has been started on it, as the host starts one.
struct PartPc {
  frame_test::TempFolder folder;
  std::unique_ptr<pc::Pc> pc = std::make_unique<pc::Pc>(folder.path());

  PartPc() { pc->dos.start_program(); }

  // Puts a file the part loads into DOS's current directory.
  void put_file(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream(folder.path() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // The program's block shrunk to `paragraphs`, as the demo frame's start-up
  // does, so that DOS has memory to give the part.
  void shrink_program_block(std::uint16_t paragraphs) {
    pc::dos_requests::resize(pc->machine, pc->dos.psp(), paragraphs);
  }

  // Takes all of DOS's free memory but `leave` paragraphs: asks for FFFFh to
  // learn the largest block, then for that less `leave`. DOS's answer to the
  // second request.
  pc::Regs take_free_memory(std::uint16_t leave = 0) {
    const std::uint16_t largest = pc::dos_requests::allocate(pc->machine, 0xFFFF).bx();
    return pc::dos_requests::allocate(pc->machine, static_cast<std::uint16_t>(largest - leave));
  }
};

}  // namespace part_test
