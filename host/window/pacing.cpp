/*
 * Decides how long a frame waits for its moment, and how much sound to drop or pad.
 */
#include "host/window/pacing.h"

#include <algorithm>

namespace host {

Pacer::Duration Pacer::wait_before(pc::Picos t, Duration now) {
  // Picoseconds to nanoseconds.
  Duration show_time{static_cast<Duration::rep>(t / 1000)};
  if (!started_) {
    started_ = true;
    origin_ = now - show_time;
    return Duration{0};
  }
  Duration due = origin_ + show_time;
  if (now > due + max_lag_) {
    origin_ = now - show_time;
    ++resyncs_;
    return Duration{0};
  }
  return std::max(Duration{0}, due - now);
}

AudioQueuePlan plan_audio_queue(std::size_t queued, std::size_t incoming, AudioQueueLimits limits) {
  AudioQueuePlan plan;
  std::size_t total = queued + incoming;
  if (total > limits.high) {
    // Sound already queued stays, so at limits 882/2646/6615 a queue of 6000 plus 1000 new drops
    // all 1000, not 4354.
    plan.drop = std::min(incoming, total - limits.target);
    total -= plan.drop;
  }
  if (total < limits.low) plan.pad = limits.target - total;
  return plan;
}

}  // namespace host
