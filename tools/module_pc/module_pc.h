// A PC that plays one module through the player and the card, set up as the
// programs set it up: DOS serving the module's folder, the program's block
// shrunk so DOS has memory to give, the player's data block, and the module's
// file name in DOS memory for the player to open.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/pc/pc.h"
#include "player/player.h"

namespace module_pc {

class ModulePc {
 public:
  // The card's output goes to `sink` (may be null) from the start.
  ModulePc(const std::filesystem::path& folder, const std::string& module_name, pc::AudioSink* sink,
           std::uint16_t program_paragraphs = 0x2000);
  ModulePc(const ModulePc&) = delete;
  ModulePc& operator=(const ModulePc&) = delete;

  // Starts the card at port 220h and loads the module; false when it did not
  // load (the player leaves its tick step at 0).
  bool load();

  pc::Pc pc;
  pc::Machine& machine;
  player::Player player;

 private:
  std::uint16_t name_segment_ = 0;
};

}  // namespace module_pc
