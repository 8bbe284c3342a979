#pragma once

namespace host {

// Exit codes of host failures; otherwise a run exits with the program's DOS
// return code.
inline constexpr int kExitHostError = 1;     // an output cannot be written, the data folder is missing
inline constexpr int kExitUsage = 2;         // bad command line
inline constexpr int kExitMachineFault = 3;  // the emulated program cannot go on

}  // namespace host
