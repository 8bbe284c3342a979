#pragma once
// A test program that sets every video mode the programs use, the three
// BIOS modes and the three tweaks of mode 13h, draws a known pattern in each,
// and marks the moment its picture is on screen with a trace line
// "mode NAME". expected_mode_frame() computes the picture each mode must
// show, independently of the VGA, so frames can be checked pixel by pixel.
#include <cstdint>
#include <string>
#include <vector>

#include "host/canvas.h"
#include "platform/pc/pc.h"

namespace host_test {

void mode_program(pc::Pc& pc);

// Called, when set, once each mode's picture has been on screen for two
// frames, before the next mode is set (for taking screenshots of a window).
extern void (*on_mode_shown)(const std::string& name);

struct ModeExpectation {
  std::string name;   // as in the trace line "mode NAME"
  int width, height;  // visible pixels and scan lines
  std::string rate;   // refresh rate as the trace prints it
  std::string start;  // latched start address as the trace prints it
  std::vector<std::uint8_t> rgb;  // the whole expected picture
  std::uint8_t border[3];
};

// The six modes in the order the program shows them.
std::vector<ModeExpectation> expected_mode_frames();

// The 640x480 canvas the host shows the mode's expected picture on.
host::Canvas expected_canvas(const ModeExpectation& mode);

}  // namespace host_test
