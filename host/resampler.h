#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

// Converts the card's stereo output, at whatever rate it runs, to a fixed
// output rate by linear interpolation; at equal rates every sample passes
// through unchanged. Integer arithmetic only: the next output sample lies
// `step_position_` units past the last input sample received, in units of
// 1/out_rate of an input sample, and each output advances it by in_rate. A
// change of the input rate changes the step from the next output on. The
// output runs one input sample behind the input.
class Resampler {
 public:
  explicit Resampler(std::uint32_t out_rate);
  // Appends the output samples that the new input completes to `out`.
  void push(const std::int16_t* stereo, std::size_t frames, std::uint32_t in_rate, std::vector<std::int16_t>& out);
  std::uint32_t out_rate() const { return out_rate_; }

 private:
  // round(num / out_rate), halves away from zero.
  std::int16_t divide_rounded(std::int64_t num) const;

  std::uint32_t out_rate_;
  // ceil(2^64 / out_rate): the high half of x * reciprocal_ is x / out_rate
  // exactly for every x below 2^64 / out_rate, which every rounded
  // numerator is while out_rate is below kReciprocalLimit (0 beyond it:
  // plain division).
  std::uint64_t reciprocal_;
  bool have_previous_ = false;
  std::int16_t previous_[2] = {0, 0};
  std::uint64_t position_ = 0;  // of the next output, past previous_
};

}  // namespace host
