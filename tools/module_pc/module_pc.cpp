/*
 * Builds the PC in member order: the player's initialiser starts the program, shrinks its block
 * and reserves the data block, so the PC must already exist. The constructor then stores the
 * module's name, which load passes to the player as a far pointer.
 */
#include "tools/module_pc/module_pc.h"

#include "platform/dos/dos_requests.h"
#include "player/data_layout.h"

namespace module_pc {
namespace {

// The program as DOS starts it, its block shrunk to `paragraphs`; returns the
// player's data block.
std::uint16_t start_program(pc::Pc& pc, pc::AudioSink* sink, std::uint16_t paragraphs) {
  pc.gf1.set_audio_sink(sink);
  pc.dos.start_program();
  pc::dos_requests::resize(pc.machine, pc.dos.psp(), paragraphs, pc.machine.cpu());
  return pc.dos.reserve_image(player::layout::kDataParagraphs);
}

}  // namespace

ModulePc::ModulePc(const std::filesystem::path& folder, const std::string& module_name, pc::AudioSink* sink,
                   std::uint16_t program_paragraphs)
    : pc(folder), machine(pc.machine), player(machine, start_program(pc, sink, program_paragraphs)) {
  // The + 1 leaves room for the closing zero: 15 characters fit one paragraph, 16 need two.
  name_segment_ = pc.dos.reserve_image(static_cast<std::uint16_t>(module_name.size() / 16 + 1));
  for (std::size_t i = 0; i <= module_name.size(); ++i)
    machine.write8(name_segment_, static_cast<std::uint16_t>(i),
                   i < module_name.size() ? static_cast<std::uint8_t>(module_name[i]) : 0);
}

bool ModulePc::load() {
  player.player_init(0x220);
  player.player_load(pc::FarPtr{0, name_segment_});
  return player.song().tick_step != 0;
}

}  // namespace module_pc
