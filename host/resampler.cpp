#include "host/resampler.h"

namespace host {

void Resampler::push(const std::int16_t* stereo, std::size_t frames, std::uint32_t in_rate,
                     std::vector<std::int16_t>& out) {
  if (in_rate == 0 || frames == 0) return;
  std::size_t i = 0;
  if (!have_previous_) {
    previous_[0] = stereo[0];
    previous_[1] = stereo[1];
    have_previous_ = true;
    i = 1;
  }
  const std::int64_t den = out_rate_;
  for (; i < frames; ++i) {
    const std::int16_t* next = stereo + 2 * i;
    // Every output position from previous_ up to (not including) next.
    while (position_ < out_rate_) {
      if (position_ == 0) {
        out.push_back(previous_[0]);
        out.push_back(previous_[1]);
      } else {
        for (int c = 0; c < 2; ++c) {
          std::int64_t a = previous_[c], b = next[c];
          std::int64_t num = a * den + (b - a) * static_cast<std::int64_t>(position_);
          // Nearest, halves away from zero: symmetric for both signs.
          std::int64_t v = num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
          out.push_back(static_cast<std::int16_t>(v));
        }
      }
      position_ += in_rate;
    }
    position_ -= out_rate_;
    previous_[0] = next[0];
    previous_[1] = next[1];
  }
}

}  // namespace host
