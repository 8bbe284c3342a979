// Fixed-seed pseudo-random numbers (xorshift64*): the same seed gives the
// same noise on every run and every machine.
#pragma once

#include <cstdint>

namespace synth {

class Prng {
 public:
  explicit Prng(uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}

  uint32_t next_u32() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
  }
  // Uniform in [-1, 1).
  double bipolar() { return static_cast<double>(next_u32()) / 2147483648.0 - 1.0; }
  // Uniform in [0, 1).
  double unit() { return static_cast<double>(next_u32()) / 4294967296.0; }

 private:
  uint64_t state_;
};

}  // namespace synth
