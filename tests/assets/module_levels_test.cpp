// Each module played whole through the player and the card at the highest
// master volume its program can reach: the mix stays below the card's
// saturation, so nothing clips however loud the program sets the music.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "gen/registry.h"
#include "module_render.h"
#include "music/songs.h"
#include "s3m/player_limits.h"

namespace {

struct Case {
  const char* file;
  s3m::Module (*song)();
  int highest_master_volume;  // the demo programs keep 32; the launcher's child may set up to 64
  double program_seconds;     // how long its program plays it (the launcher: as long as its child runs)
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.file << " at master volume " << c.highest_master_volume; }

class ModuleLevels : public ::testing::TestWithParam<Case> {};

TEST_P(ModuleLevels, WholeSongAndItsRepeatStayBelowSaturationAtTheHighestReachableMasterVolume) {
  const Case& c = GetParam();
  const assets::Registry registry = assets::all_outputs();
  // The whole song and on into its repeat, where the last notes' tails meet
  // the first rows, and at least as long as its program plays it.
  const double song = static_cast<double>(s3m::song_length(c.song()).picoseconds) * 1e-12;
  const double seconds = std::max(song + 30, c.program_seconds);
  const assets_test::Rendering r =
      assets_test::render_module(registry.find(c.file)->make(), c.file, seconds, c.highest_master_volume);
  ASSERT_GE(r.stereo.size(), static_cast<std::size_t>(2 * seconds * r.rate_hz * 0.99));
  const assets_test::Levels l = assets_test::measure(r);
  RecordProperty("peak", l.peak);
  RecordProperty("rms_dbfs", std::to_string(l.rms_dbfs));
  EXPECT_EQ(l.clipped, 0u);
  EXPECT_LT(l.peak, 32767);
  // Headroom, not silence: at its loudest the module still uses the card's range.
  EXPECT_GE(l.peak, 16000);
  EXPECT_GE(l.rms_dbfs, -24.0);
}

INSTANTIATE_TEST_SUITE_P(AllModules, ModuleLevels,
                         ::testing::Values(Case{"jx_torvi.s3m", music::jx_torvi, 32, 152},
                                           Case{"vek2.s3m", music::vek2, 32, 134},
                                           Case{"kumbro.s3m", music::kumbro, 64, 0}),
                         [](const auto& info) {
                           const std::string n = info.param.file;
                           return n.substr(0, n.find('.'));
                         });

}  // namespace
