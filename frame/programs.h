#pragma once
#include "platform/pc/pc.h"

// The entries of the two demo programs.
void showone_main(pc::Pc& pc);
void showtwo_main(pc::Pc& pc);
