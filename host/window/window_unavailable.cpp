#include "host/window/window_front_end.h"

namespace host {

// Built without SDL2: every run is headless.
std::unique_ptr<FrontEnd> open_window(const std::string&, std::string& why_not) {
  why_not = "built without SDL2";
  return nullptr;
}

}  // namespace host
