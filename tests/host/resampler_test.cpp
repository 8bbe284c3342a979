#include "host/resampler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace host {
namespace {

std::vector<std::int16_t> ramp(int frames, int start, int step) {
  std::vector<std::int16_t> s;
  for (int i = 0; i < frames; ++i) {
    s.push_back(static_cast<std::int16_t>(start + step * i));
    s.push_back(static_cast<std::int16_t>(-(start + step * i)));
  }
  return s;
}

TEST(Resampler, EqualRatesPassEverySampleThroughUnchanged) {
  Resampler r(44'100);
  std::vector<std::int16_t> in = ramp(1000, -30000, 60), out;
  // In uneven pieces, as the card hands them over.
  r.push(in.data(), 1, 44'100, out);
  r.push(in.data() + 2, 333, 44'100, out);
  r.push(in.data() + 2 * 334, 666, 44'100, out);
  ASSERT_EQ(out.size(), in.size() - 2);  // one input sample behind
  EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin()));
}

TEST(Resampler, InterpolatesLinearlyBetweenNeighbours) {
  struct Case {
    std::uint32_t in_rate;
    std::vector<std::int16_t> expected_left;  // from an input ramp 0, 100, 200, ...
  };
  const Case cases[] = {
      {22'050, {0, 50, 100, 150, 200, 250}},        // twice as many outputs, midpoints between
      {88'200, {0, 200, 400, 600, 800, 1000}},      // every second input
      {33'075, {0, 75, 150, 225, 300, 375}},        // 3/4 of a sample per output
      {44'100 * 3 / 2, {0, 150, 300, 450, 600, 750}},
  };
  for (const Case& c : cases) {
    Resampler r(44'100);
    std::vector<std::int16_t> in = ramp(40, 0, 100), out;
    r.push(in.data(), 40, c.in_rate, out);
    ASSERT_GE(out.size(), 2 * c.expected_left.size()) << c.in_rate;
    for (std::size_t i = 0; i < c.expected_left.size(); ++i) {
      EXPECT_EQ(out[2 * i], c.expected_left[i]) << c.in_rate << " sample " << i;
      EXPECT_EQ(out[2 * i + 1], -c.expected_left[i]) << c.in_rate << " sample " << i;
    }
  }
}

TEST(Resampler, OutputCountFollowsTheDurationAcrossRateChanges) {
  // One second at the card's 32-voice rate, then one at the 14-voice rate.
  Resampler r(44'100);
  std::vector<std::int16_t> out;
  std::vector<std::int16_t> slow(2 * 19'294, 5), fast(2 * 44'100, 5);
  r.push(slow.data(), 19'294, 19'294, out);
  EXPECT_NEAR(static_cast<double>(out.size() / 2), 44'100.0, 3.0);
  r.push(fast.data(), 44'100, 44'100, out);
  EXPECT_NEAR(static_cast<double>(out.size() / 2), 88'200.0, 3.0);
  for (std::int16_t s : out) ASSERT_EQ(s, 5);  // a constant stays constant through every step
}

TEST(Resampler, KeepsAToneAtItsPitch) {
  // 1 kHz at 617400/20 = 30,870 Hz in: 44.1 samples per period out.
  const std::uint32_t in_rate = 30'870;
  std::vector<std::int16_t> in;
  for (std::uint32_t i = 0; i < in_rate; ++i) {
    auto v = static_cast<std::int16_t>(std::lround(20000 * std::sin(2 * M_PI * 1000.0 * i / in_rate)));
    in.push_back(v);
    in.push_back(v);
  }
  Resampler r(44'100);
  std::vector<std::int16_t> out;
  r.push(in.data(), in_rate, in_rate, out);
  int rising = 0;
  for (std::size_t i = 2; i < out.size(); i += 2) rising += out[i - 2] < 0 && out[i] >= 0;
  EXPECT_NEAR(rising, 1000, 1);
  std::int16_t peak = 0;
  for (std::int16_t s : out) peak = std::max(peak, s);
  EXPECT_NEAR(peak, 20000, 200);
}

}  // namespace
}  // namespace host
