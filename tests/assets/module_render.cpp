#include "module_render.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

#include "platform/dos/dos_requests.h"
#include "platform/pc/pc.h"
#include "player/data_layout.h"
#include "player/player.h"

namespace assets_test {
namespace {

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
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("module_render_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
    std::ofstream(path_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~ModuleFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ModuleFolder(const ModuleFolder&) = delete;
  ModuleFolder& operator=(const ModuleFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

Rendering render_module(const std::vector<std::uint8_t>& bytes, const std::string& name, double seconds,
                        int master_volume) {
  const ModuleFolder folder(bytes, name);
  pc::Pc pc(folder.path());
  pc::Machine& m = pc.machine;
  Recorder recorder;
  pc.gf1.set_audio_sink(&recorder);
  pc.dos.start_program();
  pc::dos_requests::resize(m, pc.dos.psp(), 0x2000, m.cpu());

  player::Player player(m, pc.dos.reserve_image(player::layout::kDataParagraphs));
  const std::uint16_t name_segment = pc.dos.reserve_image(static_cast<std::uint16_t>(name.size() / 16 + 1));
  for (std::size_t i = 0; i <= name.size(); ++i)
    m.write8(name_segment, static_cast<std::uint16_t>(i), i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
  player.player_init(0x220);
  player.player_load(pc::FarPtr{0, name_segment});
  if (player.song().tick_step == 0) throw std::runtime_error(name + " did not load");
  player.player_start();
  player.player_add_master_volume(static_cast<std::int16_t>(master_volume - player.master_volume()));
  pc.gf1.catch_up();
  recorder.recording = true;

  const pc::Picos end = m.now() + static_cast<pc::Picos>(seconds * 1e12);
  while (m.now() < end) m.run_until(std::min(end, m.now() + pc::kPicosPerSecond / 10));
  pc.gf1.catch_up();
  player.player_stop();
  return {std::move(recorder.out), recorder.rate};
}

Levels measure(const Rendering& r) {
  Levels l;
  double sum = 0;
  for (std::int16_t s : r.stereo) {
    l.peak = std::max(l.peak, std::abs(int{s}));
    if (s == -32768 || s == 32767) ++l.clipped;
    sum += static_cast<double>(s) * s;
  }
  const double mean = r.stereo.empty() ? 0 : sum / static_cast<double>(r.stereo.size());
  l.rms_dbfs = 10 * std::log10(std::max(mean, 1e-9) / (32768.0 * 32768.0));
  return l;
}

}  // namespace assets_test
