#pragma once
#include "platform/pc/pc.h"

namespace host {

// Stands in for a program whose code is not there yet: sets video mode 13h
// and ends with return code 0.
void empty_program_main(pc::Pc& pc);

}  // namespace host
