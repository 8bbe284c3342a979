/*
 * Checks the stereo rate converter in two ways: by properties that can be worked out by hand
 * (unchanged samples at equal rates, linear midpoints, output length, pitch) and by comparison
 * with a slow reference written here. The input is interleaved 16-bit stereo, pushed in pieces
 * that each bring their own input rate, while the output rate is fixed at construction. Position
 * and last frame carry over between pushes, so a test that splits its input must use one converter
 * throughout and push the pieces in order.
 */
#include "host/resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace host {
namespace {

// The right channel is the left one negated, so swapped or mixed channels show up. Every value
// must fit 16 bits: 1000 frames from -30000 in steps of 60 end at 29940.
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
  // Offsets count values, two per frame: this piece starts after 1 frame, the next after 1 + 333 =
  // 334, and 666 more make 1000.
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
    // Stops the test before the loop below could index past a short output.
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
  // The slack of 3 frames covers the input frame held back and the fraction of a step left over at
  // a rate change.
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
  // Counts upward zero crossings of the left channel, one per period. The tone starts at zero,
  // which has no negative sample before it, so the count may be one short.
  for (std::size_t i = 2; i < out.size(); i += 2) rising += out[i - 2] < 0 && out[i] >= 0;
  EXPECT_NEAR(rising, 1000, 1);
  std::int16_t peak = 0;
  for (std::int16_t s : out) peak = std::max(peak, s);
  EXPECT_NEAR(peak, 20000, 200);
}

// The conversion as first written: per output, the interpolated numerator
// divided by the output rate, halves away from zero.
class PlainResampler {
 public:
  explicit PlainResampler(std::uint32_t out_rate) : out_rate_(out_rate) {}
  // Position counts in units of 1/out_rate_ of the gap between the previous and the next input
  // frame. From 22,050 to 44,100 Hz it takes 0 and 22,050 in one gap, giving two outputs; from
  // 88,200 Hz it jumps two gaps, so every second gap gives none.
  void push(const std::int16_t* stereo, std::size_t frames, std::uint32_t in_rate, std::vector<std::int16_t>& out) {
    if (in_rate == 0 || frames == 0) return;
    std::size_t i = 0;
    // The first frame ever only becomes the left neighbour; output needs a frame on both sides.
    if (!have_previous_) {
      previous_[0] = stereo[0];
      previous_[1] = stereo[1];
      have_previous_ = true;
      i = 1;
    }
    // Signed 64 bits, because b - a can be negative and its product with the position exceeds 32
    // bits.
    const std::int64_t den = out_rate_;
    for (; i < frames; ++i) {
      const std::int16_t* next = stereo + 2 * i;
      while (position_ < out_rate_) {
        for (int c = 0; c < 2; ++c) {
          const std::int64_t a = previous_[c], b = next[c];
          const std::int64_t num = a * den + (b - a) * static_cast<std::int64_t>(position_);
          // Integer division cuts towards zero, so a negative numerator is rounded as its positive
          // twin and negated again: -1.5 becomes -2, just as 1.5 becomes 2.
          const std::int64_t v = num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
          out.push_back(static_cast<std::int16_t>(v));
        }
        position_ += in_rate;
      }
      position_ -= out_rate_;
      previous_[0] = next[0];
      previous_[1] = next[1];
    }
  }

 private:
  std::uint32_t out_rate_;
  bool have_previous_ = false;
  std::int16_t previous_[2] = {0, 0};
  // Kept across pushes; its unit depends on the output rate alone, so it stays valid when the
  // input rate changes.
  std::uint64_t position_ = 0;
};

TEST(Resampler, GivesThePlainDivisionsSamplesExactly) {
  // Full-scale noise and extreme steps, in uneven pieces whose input rate
  // changes, at output rates up to and past where the reciprocal stays exact.
  const std::uint32_t out_rates[] = {1, 2, 3, 44'100, 48'000, 96'000, (1u << 23) - 1, 1u << 23, 50'000'000};
  std::vector<std::int16_t> in;
  std::uint32_t seed = 12345;
  for (int i = 0; i < 2 * 3000; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int pick = static_cast<int>(seed >> 16) % 4;
    in.push_back(pick == 0 ? std::int16_t{-32768} : pick == 1 ? std::int16_t{32767}
                                                              : static_cast<std::int16_t>(seed >> 8));
  }
  for (std::uint32_t out_rate : out_rates) {
    // The added constants keep each rate above zero even for an output rate of 1, where 1 / 3 is
    // 0; the reference drops a piece whose rate is zero.
    const std::uint32_t in_rates[] = {out_rate, out_rate / 3 + 1, out_rate * 2 + 7, out_rate / 7 + 1,
                                      out_rate * 5 / 4 + 3, out_rate / 44'100 * 19'294 + 1};
    Resampler fast(out_rate);
    PlainResampler plain(out_rate);
    std::vector<std::int16_t> got, expected;
    std::size_t at = 0;
    for (std::size_t piece = 0; at < 3000; ++piece) {
      // Sizes run 1, 38, 75, 112, 149, 186, 12 and so on, never zero, and the last is cut to the
      // frames that remain.
      const std::size_t frames = std::min<std::size_t>(1 + piece * 37 % 211, 3000 - at);
      const std::uint32_t in_rate = in_rates[piece % std::size(in_rates)];
      fast.push(in.data() + 2 * at, frames, in_rate, got);
      plain.push(in.data() + 2 * at, frames, in_rate, expected);
      at += frames;
    }
    ASSERT_EQ(got.size(), expected.size()) << out_rate;
    EXPECT_TRUE(got == expected) << out_rate;
  }
}

}  // namespace
}  // namespace host
