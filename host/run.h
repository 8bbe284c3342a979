#pragma once
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include "platform/pc/pc.h"

namespace host {

// Exit codes of host failures; otherwise a run exits with the program's DOS
// return code.
inline constexpr int kExitHostError = 1;     // an output cannot be written, the data folder is missing
inline constexpr int kExitUsage = 2;         // bad command line
inline constexpr int kExitMachineFault = 3;  // the emulated program cannot go on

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
