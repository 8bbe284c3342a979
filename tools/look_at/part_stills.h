// For the development tools that look at a part: PNG stills of the frames it
// shows, counted from the part's start.
#pragma once
#include <optional>
#include <set>
#include <string>

#include "platform/pc/pc.h"

namespace part_test {

// What a tool's command line `TOOL DIR FRAME...` asks for.
struct StillsWanted {
  std::string dir;
  std::set<long> frames;  // 0 for the first frame the part shows

  // Prints the usage line and gives nothing when the line is short.
  static std::optional<StillsWanted> from_command_line(int argc, char** argv);
};

// Runs `part` on `pc`, writing DIR/PREFIX_NNNNN.png for each frame asked for,
// and prints how many frames the part showed.
void run_with_stills(pc::Pc& pc, const StillsWanted& wanted, const std::string& prefix, void (*part)(pc::Pc&));

}  // namespace part_test
