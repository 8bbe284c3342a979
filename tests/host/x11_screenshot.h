#pragma once
#include <cstdint>
#include <vector>

namespace host_test {

// A screenshot from the X server of $DISPLAY: the width x height area in the
// middle of the screen, as RGB rows. Empty when there is no X server.
std::vector<std::uint8_t> grab_screen_middle(int width, int height);

}  // namespace host_test
