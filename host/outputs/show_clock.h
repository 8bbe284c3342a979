#pragma once
#include <cstdint>

#include "platform/core/time.h"

namespace host {

// The moment of output frame or sample `index` of a stream at `rate` per
// second that starts at show time 0, rounded down to a picosecond.
constexpr pc::Picos stream_time(std::uint64_t index, std::uint64_t rate) {
  return (index / rate) * pc::kPicosPerSecond + (index % rate) * pc::kPicosPerSecond / rate;
}

// How many items of such a stream lie before `t`: the count of indices i with
// stream_time(i) < t.
constexpr std::uint64_t stream_items_before(pc::Picos t, std::uint64_t rate) {
  std::uint64_t whole = t / pc::kPicosPerSecond;
  std::uint64_t rest = t % pc::kPicosPerSecond;  // rest * rate stays in 64 bits for rates below 10 MHz
  return whole * rate + (rest * rate + pc::kPicosPerSecond - 1) / pc::kPicosPerSecond;
}

}  // namespace host
