/*
 * Renders a module by writing it to a temporary folder, loading it into an emulated PC and
 * collecting the card's output while emulated time advances. A second step reduces the samples to
 * peak, clip count and RMS level.
 */
#include "module_render.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

#include "tools/module_pc/module_pc.h"

namespace assets_test {
namespace {

// Drops samples until `recording` is set, but takes the rate from every callback. A frame is a
// left and right pair, hence 2 * frames values.
class Recorder : public pc::AudioSink {
 public:
  void on_samples(const std::int16_t* stereo, std::size_t frames, std::uint32_t rate_hz) override {
    rate = rate_hz;
    if (recording) out.insert(out.end(), stereo, stereo + 2 * frames);
  }
  bool recording = false;
  std::vector<std::int16_t> out;
  std::uint32_t rate = 44100;
};

// The module file in a folder of its own, for DOS to open by name.
class ModuleFolder {
 public:
  ModuleFolder(const std::vector<std::uint8_t>& bytes, const std::string& name) {
    // Process id plus counter keeps folders apart between parallel test processes and between
    // calls in one process.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("module_render_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
    std::ofstream(path_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~ModuleFolder() {
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // A copy would remove the same folder a second time, while the other object still used it.
  ModuleFolder(const ModuleFolder&) = delete;
  ModuleFolder& operator=(const ModuleFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

Rendering render_module(const std::vector<std::uint8_t>& bytes, const std::string& name, double seconds,
                        int master_volume) {
  // Declared before the PC, the folder and recorder are destroyed after it.
  const ModuleFolder folder(bytes, name);
  Recorder recorder;
  module_pc::ModulePc module(folder.path(), name, &recorder);
  pc::Machine& m = module.machine;
  player::Player& player = module.player;
  if (!module.load()) throw std::runtime_error(name + " did not load");
  player.player_start();
  // The player takes a change, not a level: from 32, a target of 64 adds 32 and a target of 20
  // adds -12.
  player.player_add_master_volume(static_cast<std::int16_t>(master_volume - player.master_volume()));
  // Samples delivered during this call are dropped, since recording is still off.
  module.pc.gf1.catch_up();
  recorder.recording = true;

  // Runs in slices of a tenth of an emulated second; the min stops the last one at `end`.
  const pc::Picos end = m.now() + static_cast<pc::Picos>(seconds * 1e12);
  while (m.now() < end) m.run_until(std::min(end, m.now() + pc::kPicosPerSecond / 10));
  module.pc.gf1.catch_up();
  player.player_stop();
  return {std::move(recorder.out), recorder.rate};
}

Levels measure(const Rendering& r) {
  Levels l;
  double sum = 0;
  for (std::int16_t s : r.stereo) {
    // Widening to int first lets -32768 give 32768, which 16 bits cannot hold.
    l.peak = std::max(l.peak, std::abs(int{s}));
    if (s == -32768 || s == 32767) ++l.clipped;
    sum += static_cast<double>(s) * s;
  }
  const double mean = r.stereo.empty() ? 0 : sum / static_cast<double>(r.stereo.size());
  // Ten times the log of the mean square equals twenty times the log of the RMS: a constant 16384
  // gives 0.25, about -6 dBFS. The 1e-9 floor keeps silence finite, near -180.
  l.rms_dbfs = 10 * std::log10(std::max(mean, 1e-9) / (32768.0 * 32768.0));
  return l;
}

}  // namespace assets_test
