#pragma once
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include "host/exit_codes.h"
#include "platform/pc/pc.h"

namespace host {

// Runs `program` on a fresh PC as the executable `name`, with the command
// line `args` (without the program name): parses the options, opens the
// outputs, picks the front end, runs until the program exits or the run is
// stopped, and completes every output. Messages go to standard error as one
// line "name: ...". Returns the exit code. `data_files` names the files the
// program reads from its data folder, which no output may overwrite.
int run_program(const std::string& name, pc::ProgramMain program, const std::vector<std::string>& args,
                std::span<const std::string_view> data_files = {});

// main() of the executables: installs the stop signals and runs.
int host_main(int argc, char** argv, const char* name, pc::ProgramMain program,
              std::span<const std::string_view> data_files);

}  // namespace host
