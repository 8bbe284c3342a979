#pragma once
#include <cstdint>

#include "platform/core/time.h"
#include "platform/gf1/registers.h"

namespace pc::gf1 {

// When the card's output samples happen. With v active voices the card makes
// 617,400 / v samples a second; sample n after the anchor falls at
// anchor + floor(n x v x 10^12 / 617,400) picoseconds, computed exactly, so the
// grid never drifts. A change of the voice count starts a new grid (anchor and
// n = 0) at the moment of the next sample of the old one.
class OutputGrid {
 public:
  OutputGrid() = default;
  OutputGrid(Picos anchor, std::uint32_t voices) : anchor_(anchor), voices_(voices) {}

  Picos anchor() const { return anchor_; }
  std::uint32_t voices() const { return voices_; }

  // Moment of sample n of this grid.
  Picos time_of(std::uint64_t n) const {
    return anchor_ + static_cast<Picos>(static_cast<unsigned __int128>(n) * numerator() / kDenominator);
  }
  // How many samples of this grid fall before t (samples 0 .. result - 1).
  std::uint64_t count_before(Picos t) const {
    if (t <= anchor_) return 0;
    // floor(n x num / den) < D  <=>  n x num < D x den  <=>  n < ceil(D x den / num)
    const unsigned __int128 scaled = static_cast<unsigned __int128>(t - anchor_) * kDenominator;
    const std::uint64_t num = numerator();
    return static_cast<std::uint64_t>((scaled + num - 1) / num);
  }

  // The rate in whole hertz (exact for 14 voices: 44,100 Hz).
  std::uint32_t rate_hz() const { return (kMasterClockHz + voices_ / 2) / voices_; }

 private:
  // 10^12 / 617,400 = 5 x 10^9 / 3,087 picoseconds per voice slot.
  static constexpr std::uint64_t kDenominator = 3'087;
  std::uint64_t numerator() const { return std::uint64_t{voices_} * 5'000'000'000ULL; }

  Picos anchor_ = 0;
  std::uint32_t voices_ = kMinActiveVoices;
};

}  // namespace pc::gf1
