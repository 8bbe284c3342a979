// The three modules the programs play, each loaded from the data folder and
// played for 100 seconds through the player on the emulated PC with the real
// GF1 and DOS: the music is not silent, does not clip for long stretches, and
// its rows advance.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/module_pc/module_pc.h"

namespace player_test {
namespace {

constexpr int kSeconds = 100;

// Per-second loudness and the longest run of saturated samples.
class Meter : public pc::AudioSink {
 public:
  void on_samples(const std::int16_t* stereo, std::size_t frames, std::uint32_t rate_hz) override {
    if (!on) return;
    rate = rate_hz;
    for (std::size_t i = 0; i < 2 * frames; ++i) {
      int s = stereo[i];
      square_ += double(s) * s;
      peak_ = std::max(peak_, std::abs(s));
      clip_run_ = std::abs(s) >= 32767 ? clip_run_ + 1 : 0;
      longest_clip = std::max(longest_clip, clip_run_);
      clipped += std::abs(s) >= 32767;
      if (++in_second_ == 2 * rate_hz) {
        rms.push_back(std::sqrt(square_ / in_second_));
        peaks.push_back(peak_);
        square_ = 0;
        peak_ = 0;
        in_second_ = 0;
      }
    }
    total += 2 * frames;
  }
  bool on = false;
  std::uint32_t rate = 0;
  std::vector<double> rms;
  std::vector<int> peaks;
  long longest_clip = 0, clipped = 0, total = 0;

 private:
  double square_ = 0;
  int peak_ = 0;
  long clip_run_ = 0;
  std::uint32_t in_second_ = 0;
};

class Module : public testing::TestWithParam<const char*> {};

TEST_P(Module, PlaysMusic) {
  std::filesystem::path data = DEMO_DATA_DIR;
  ASSERT_TRUE(std::filesystem::exists(data / GetParam())) << "build the demo_data target first";
  Meter meter;
  // The program's block shrunk as the programs shrink theirs, so the player's blocks fit.
  module_pc::ModulePc module(data, GetParam(), &meter, 0x2710);
  pc::Pc& pc = module.pc;
  pc::Machine& m = module.machine;
  player::Player& player = module.player;
  ASSERT_TRUE(module.load());

  std::vector<std::uint64_t> rows_per_second;
  player.player_start();
  pc.gf1.catch_up();
  meter.on = true;
  pc::Picos start = m.now();
  for (int s = 1; s <= kSeconds; ++s) {
    std::uint64_t rows = player.rows_read();
    m.run_until(start + static_cast<pc::Picos>(s) * pc::kPicosPerSecond);
    rows_per_second.push_back(player.rows_read() - rows);
  }
  pc.gf1.catch_up();
  player.player_stop();

  EXPECT_EQ(meter.rate, 44100u);
  ASSERT_GE(meter.rms.size(), static_cast<std::size_t>(kSeconds - 1));
  // Not silent: loud enough overall, and no second after the first is near silence.
  double sum = 0;
  for (double v : meter.rms) sum += v;
  EXPECT_GT(sum / static_cast<double>(meter.rms.size()), 1000.0) << GetParam();
  for (std::size_t s = 1; s < meter.peaks.size(); ++s) EXPECT_GT(meter.peaks[s], 300) << GetParam() << " second " << s;
  // No long clipping: at most a few milliseconds at once, and rarely.
  EXPECT_LT(meter.longest_clip, 2 * 44) << GetParam();
  EXPECT_LT(meter.clipped, meter.total / 1000) << GetParam();
  // Rows advance every second, and the song goes on past its first pattern.
  for (std::size_t s = 0; s < rows_per_second.size(); ++s) EXPECT_GT(rows_per_second[s], 0u) << GetParam() << " second " << s;
  EXPECT_GT(player.rows_read(), 64u * 4);
}

INSTANTIATE_TEST_SUITE_P(Demo, Module, testing::Values("jx_torvi.s3m", "vek2.s3m", "kumbro.s3m"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string n = info.param;
                           return n.substr(0, n.find('.'));
                         });

}  // namespace
}  // namespace player_test
