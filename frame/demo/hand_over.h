#pragma once
#include <array>
#include <cstdint>

namespace demo_frame {

// What the window cube returns and the three lights starts from: its cube
// angles (angle_1024) and its draw page. The frame passes it on unchanged.
struct WindowCubeResult {
  std::array<std::uint16_t, 3> cube_angles{};
  std::uint16_t draw_page = 0;
  friend bool operator==(const WindowCubeResult&, const WindowCubeResult&) = default;
};

}  // namespace demo_frame
