#include "host/window/display_loss.h"

namespace host {

// Built without the X11 client library: nothing to watch.
std::unique_ptr<DisplayLossWatch> watch_x11_display(void*, unsigned long) { return nullptr; }

}  // namespace host
