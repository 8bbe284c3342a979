// Plays a module's bytes through the demo's player on the emulated PC (the
// real GF1 mixer and DOS) and keeps what the card outputs, for measuring the
// levels a listener hears.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets_test {

struct Rendering {
  std::vector<std::int16_t> stereo;  // interleaved left, right at `rate_hz`
  std::uint32_t rate_hz = 44100;
};

// `seconds` of the module from its first row with the player's
// master_volume raised or lowered from its start value of 32 to
// `master_volume` before the first tick.
Rendering render_module(const std::vector<std::uint8_t>& bytes, const std::string& name, double seconds,
                        int master_volume);

struct Levels {
  int peak = 0;               // largest |sample| of either side
  std::uint64_t clipped = 0;  // samples at the card's saturation (-32768 or 32767)
  double rms_dbfs = 0;        // both sides together, relative to full scale
};
Levels measure(const Rendering& r);

}  // namespace assets_test
