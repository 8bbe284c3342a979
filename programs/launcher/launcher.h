// The launcher: plays "kumbro.s3m" while DOS runs "plun.exe", then stops the
// music, sets text mode 3 and exits with code 0.
#pragma once
#include <span>
#include <string_view>

#include "platform/pc/pc.h"

namespace player {
class Player;
}

// The program's entry; ends through DOS 4Ch (pc::ProgramExit with code 0).
void launcher_main(pc::Pc& pc);
// The files it reads from the data folder: the module and the program it runs.
std::span<const std::string_view> launcher_data_files();

namespace launcher {

// The launcher's steps with a player made by the caller (tests watch its
// volume); launcher_main makes one whose data lies in the launcher's image.
void run_launcher(pc::Pc& pc, player::Player& player);

}  // namespace launcher
