#pragma once
#include "platform/core/machine.h"

namespace frame::vga {

// Polls input status 1 while bit 3 (vertical retrace) is set, then while it is
// clear: returns at the beginning of a retrace, never inside one that had
// begun before the call.
void wait_retrace_start(pc::Machine& m);

// Polls while bit 3 is clear, then while it is set: returns when a retrace
// ends and the display period begins.
void wait_retrace_end(pc::Machine& m);

// The two halves, for a part that keeps them apart.
void wait_while_retrace(pc::Machine& m);     // returns once bit 3 is clear
void wait_while_no_retrace(pc::Machine& m);  // returns once bit 3 is set

}  // namespace frame::vga
