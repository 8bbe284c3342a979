#pragma once
#include <chrono>
#include <cstddef>

#include "platform/core/time.h"

namespace host {

// Paces the emulation to the wall clock: a frame of display time t is shown
// once the wall clock has reached origin + t, where origin is the wall time
// of show time 0. A run that falls behind by more than `max_lag` (a slow
// machine, a stalled window) does not race to catch up: the origin moves so
// that the show goes on at real speed from where it is.
class Pacer {
 public:
  using Duration = std::chrono::nanoseconds;
  explicit Pacer(Duration max_lag = std::chrono::milliseconds(100)) : max_lag_(max_lag) {}

  // How long to wait at wall time `now` before showing the frame of display
  // time `t`. The first frame sets the origin and is shown at once.
  Duration wait_before(pc::Picos t, Duration now);
  std::size_t resyncs() const { return resyncs_; }

 private:
  Duration max_lag_;
  bool started_ = false;
  Duration origin_{0};
  std::size_t resyncs_ = 0;
};

// How to keep the sound device's queue short and steady: the emulation adds
// each frame's sound, the device drains it at its own clock. Too much queued
// (latency growing) drops the oldest of the new sound; too little (the
// emulation fell behind) adds silence to stay clear of underruns.
struct AudioQueuePlan {
  std::size_t drop = 0;  // frames of the new sound to skip
  std::size_t pad = 0;   // frames of silence to queue before it
};
struct AudioQueueLimits {
  std::size_t low, target, high;  // in frames
};
AudioQueuePlan plan_audio_queue(std::size_t queued, std::size_t incoming, AudioQueueLimits limits);

}  // namespace host
