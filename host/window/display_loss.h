#pragma once
#include <memory>

namespace host {

// Notices that the window's display went away (the X server ended or the
// connection broke) or that the window itself was destroyed from outside,
// instead of letting the X library end the process: the front end then
// ends the run as closing the window does. Only one watch is active at a
// time; its destructor hands the X library its own handlers back.
class DisplayLossWatch {
 public:
  virtual ~DisplayLossWatch() = default;
  virtual bool lost() const = 0;
};

// A watch over the X display `display` (an Xlib Display*) and its window
// `window` (an X window id); null when built without X11.
std::unique_ptr<DisplayLossWatch> watch_x11_display(void* display, unsigned long window);

}  // namespace host
