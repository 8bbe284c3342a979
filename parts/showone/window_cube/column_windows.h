#pragma once
#include <cstdint>
#include <initializer_list>

// The three column windows that sweep across the screen: inside A and C the
// cube is left out, inside B its faces show the file picture.
namespace window_cube {

struct ColumnWindow {
  std::int16_t low = 0, high = 0;  // both inclusive
  bool contains(int x) const { return low <= x && x <= high; }
  friend bool operator==(const ColumnWindow&, const ColumnWindow&) = default;
};

struct ColumnWindows {
  ColumnWindow a, b, c;
  friend bool operator==(const ColumnWindows&, const ColumnWindows&) = default;
};

inline constexpr std::int16_t kWindowStep = 1;

// Every bound moves one column to the right.
inline void advance_column_windows(ColumnWindows& w) {
  for (ColumnWindow* x : {&w.a, &w.b, &w.c}) {
    x->low = static_cast<std::int16_t>(x->low + kWindowStep);
    x->high = static_cast<std::int16_t>(x->high + kWindowStep);
  }
}

}  // namespace window_cube
