#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/core/time.h"

namespace host {

// One status line on a terminal, redrawn in place at most ten times a wall
// second: show time, frames, speed against real time, and a bar when the
// run's length (--seconds) is known.
class ProgressBar {
 public:
  ProgressBar(std::FILE* out, std::optional<pc::Picos> total);
  void update(pc::Picos show_time, std::uint64_t frames);
  // Draws the final state and ends the line.
  void finish(pc::Picos show_time, std::uint64_t frames);
  // Wipes the line so that a message can take it; the next update redraws.
  void clear();

  // The text of the line, for a given wall time spent.
  static std::string format(pc::Picos show_time, std::uint64_t frames, double wall_seconds,
                            std::optional<pc::Picos> total);

 private:
  void draw(pc::Picos show_time, std::uint64_t frames);

  std::FILE* out_;
  std::optional<pc::Picos> total_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_draw_;
  bool drawn_ = false;
};

}  // namespace host
