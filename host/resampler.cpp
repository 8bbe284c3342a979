#include "host/resampler.h"

#include <algorithm>

namespace host {

namespace {

// A rounded numerator is below 32769 * out_rate (an interpolated value lies
// between two 16-bit samples), so the reciprocal is exact while
// 32769 * out_rate^2 < 2^64.
constexpr std::uint32_t kReciprocalLimit = 1u << 23;

}  // namespace

Resampler::Resampler(std::uint32_t out_rate)
    : out_rate_(out_rate),
      reciprocal_(out_rate >= 2 && out_rate < kReciprocalLimit ? ~std::uint64_t{0} / out_rate + 1 : 0) {}

std::int16_t Resampler::divide_rounded(std::int64_t num) const {
  const std::int64_t den = out_rate_;
  const bool negative = num < 0;
  const std::uint64_t x = static_cast<std::uint64_t>(negative ? -num : num) + static_cast<std::uint64_t>(den / 2);
  std::uint64_t q;
  if (reciprocal_ != 0) {
    q = static_cast<std::uint64_t>((static_cast<unsigned __int128>(x) * reciprocal_) >> 64);
  } else {
    q = x / static_cast<std::uint64_t>(den);
  }
  const auto v = static_cast<std::int64_t>(q);
  return static_cast<std::int16_t>(negative ? -v : v);
}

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
  if (i == frames) return;
  if (in_rate == out_rate_ && position_ == 0) {
    // Every output falls on an input: the input passes through one sample late.
    const std::size_t first = out.size();
    out.resize(first + 2 * (frames - i));
    std::int16_t* dst = out.data() + first;
    dst[0] = previous_[0];
    dst[1] = previous_[1];
    std::copy(stereo + 2 * i, stereo + 2 * (frames - 1), dst + 2);
    previous_[0] = stereo[2 * (frames - 1)];
    previous_[1] = stereo[2 * (frames - 1) + 1];
    return;
  }
  // Outputs lie at position_ + k * in_rate, before the last new input's
  // position (frames - i) * out_rate: their number is known up front.
  const std::uint64_t end = static_cast<std::uint64_t>(frames - i) * out_rate_;
  const std::uint64_t count = position_ < end ? (end - position_ - 1) / in_rate + 1 : 0;
  const std::size_t first = out.size();
  out.resize(first + 2 * count);
  std::int16_t* dst = out.data() + first;

  const std::int64_t den = out_rate_;
  std::uint64_t position = position_;
  std::int16_t prev0 = previous_[0], prev1 = previous_[1];
  for (; i < frames; ++i) {
    const std::int16_t next0 = stereo[2 * i], next1 = stereo[2 * i + 1];
    // Every output position from the previous input up to (not including) the next.
    if (position < out_rate_) {
      if (position == 0) {
        *dst++ = prev0;
        *dst++ = prev1;
        position = in_rate;
      }
      const std::int64_t base0 = std::int64_t{prev0} * den, base1 = std::int64_t{prev1} * den;
      const std::int64_t delta0 = std::int64_t{next0} - prev0, delta1 = std::int64_t{next1} - prev1;
      while (position < out_rate_) {
        const auto p = static_cast<std::int64_t>(position);
        *dst++ = divide_rounded(base0 + delta0 * p);
        *dst++ = divide_rounded(base1 + delta1 * p);
        position += in_rate;
      }
    }
    position -= out_rate_;
    prev0 = next0;
    prev1 = next1;
  }
  position_ = position;
  previous_[0] = prev0;
  previous_[1] = prev1;
}

}  // namespace host
