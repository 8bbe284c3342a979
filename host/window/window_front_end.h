#pragma once
#include <memory>
#include <string>

#include "host/front_end.h"

namespace host {

// Opens the SDL2 window front end for the program `name`: the canvas at
// whole multiples in the window (each frame scaled by SDL), full screen on
// Alt+Enter or F11, the clock paced to the wall clock, the
// sound on the default device (silent, with a one-line notice, when there is
// none). Returns null and says why in `why_not` when no window can be had.
std::unique_ptr<FrontEnd> open_window(const std::string& name, std::string& why_not);

}  // namespace host
