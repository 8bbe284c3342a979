#include <X11/Xlib.h>

#include <atomic>

#include "host/window/display_loss.h"

namespace host {
namespace {

std::atomic<bool> g_lost{false};
Window g_window = 0;

// The connection broke. Returning from here (and from the exit handler
// below) leaves the display marked dead, its calls returning at once,
// rather than the X library ending the process.
extern "C" int on_io_error(Display*) {
  g_lost = true;
  return 0;
}
extern "C" void on_io_error_exit(Display*, void*) { g_lost = true; }

// A request about a window or drawable that no longer exists: ours was
// destroyed by another client. Other errors are not fatal either.
extern "C" int on_error(Display*, XErrorEvent* e) {
  if ((e->error_code == BadWindow || e->error_code == BadDrawable) && (e->resourceid == g_window || g_window == 0))
    g_lost = true;
  return 0;
}

class X11Watch : public DisplayLossWatch {
 public:
  X11Watch(Display* display, Window window) : display_(display) {
    g_lost = false;
    g_window = window;
    saved_io_ = XSetIOErrorHandler(on_io_error);
    saved_error_ = XSetErrorHandler(on_error);
    XSetIOErrorExitHandler(display_, on_io_error_exit, nullptr);
  }
  ~X11Watch() override {
    if (!g_lost) XSetIOErrorExitHandler(display_, nullptr, nullptr);
    XSetIOErrorHandler(saved_io_);
    XSetErrorHandler(saved_error_);
    g_window = 0;
  }
  bool lost() const override { return g_lost; }

 private:
  Display* display_;
  XIOErrorHandler saved_io_;
  XErrorHandler saved_error_;
};

}  // namespace

std::unique_ptr<DisplayLossWatch> watch_x11_display(void* display, unsigned long window) {
  if (!display) return nullptr;
  return std::make_unique<X11Watch>(static_cast<Display*>(display), static_cast<Window>(window));
}

}  // namespace host
