#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/time.h"

namespace host {

// What the command line asks of a run. The programs themselves read no
// command line; these options only choose the front end and the outputs.
struct Options {
  std::filesystem::path video;    // --video FILE.y4m: 60 frames/s on the 640x480 canvas
  std::filesystem::path audio;    // --audio FILE.wav: 16-bit stereo, 44,100 Hz
  std::filesystem::path png_dir;  // --png DIR: stills of displayed frames at their own size
  std::filesystem::path canvas_dir;  // --canvas DIR: stills of the 640x480 canvas as shown
  std::uint64_t every = 1;        // --every N: stills of frames N, 2N, 3N, ...
  std::optional<pc::Picos> seconds;  // --seconds S: stop after S seconds of show time
  std::filesystem::path trace;    // --trace FILE: one line per frame plus program events
  std::filesystem::path data_dir; // --data DIR: DOS's current directory (default: cwd)
  bool headless = false;          // --headless: never open a window
  bool help = false;              // --help
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line is good
};

// Parses the arguments after the program name. Accepts "--opt VALUE" and
// "--opt=VALUE". On a bad command line `error` says what is wrong in one line.
ParseResult parse_options(const std::vector<std::string>& args);

// Parses a non-negative decimal number of seconds ("12", "2.5", ".25") into
// picoseconds exactly, without floating point. Empty on anything else, on
// more than 12 decimals (but for zeros) or on more than 18,000,000 seconds.
std::optional<pc::Picos> parse_seconds(const std::string& text);

// The --help text for the named program.
std::string usage(const std::string& program);

}  // namespace host
