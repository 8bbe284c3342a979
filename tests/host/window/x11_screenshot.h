#pragma once
#include <cstdint>
#include <utility>
#include <vector>

namespace host_test {

// A screenshot from the X server of $DISPLAY: the width x height area in the
// middle of the screen, as RGB rows. Empty when there is no X server.
std::vector<std::uint8_t> grab_screen_middle(int width, int height);

// The sizes of the top-level windows shown on the screen (width, height).
std::vector<std::pair<int, int>> shown_window_sizes();

// Destroys every top-level window on the screen, as another client may;
// false when the display cannot be opened.
bool destroy_every_window();

}  // namespace host_test
