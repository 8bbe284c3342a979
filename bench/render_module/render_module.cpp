// render_module FILE.s3m SECONDS OUT.wav [--solo C,C,...] [--orders FIRST-LAST] [--volume V]
//
// Loads a module and plays it through the player on the emulated PC (the real
// GF1 and DOS), headless and as fast as the host allows, and writes what the
// card outputs as a 16-bit stereo WAV at the card's rate (44,100 Hz). For
// listening and measuring; it prints how much faster than real time it ran.
// SECONDS is above 0 and at most 24347, the longest a WAV file holds; the
// output may not be the module itself.
//   --solo C,C,...     hear only these channels (0-7)
//   --orders A-B       start at order entry A; stop once entry B has played
//   --volume V         the player's master volume (0-64) from the first row on
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/host_error.h"
#include "host/outputs/file_identity.h"
#include "host/outputs/wav_writer.h"
#include "tools/module_pc/module_pc.h"

namespace {

// Largest magnitude among n samples, eight at a time where SSE2 is there.
int peak_of(const std::int16_t* s, std::size_t n) {
  int hi = 0, lo = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  __m128i vhi = _mm_setzero_si128(), vlo = _mm_setzero_si128();
  for (; i + 8 <= n; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    vhi = _mm_max_epi16(vhi, v);
    vlo = _mm_min_epi16(vlo, v);
  }
  alignas(16) std::int16_t h[8], l[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(h), vhi);
  _mm_store_si128(reinterpret_cast<__m128i*>(l), vlo);
  for (int k = 0; k < 8; ++k) {
    hi = std::max(hi, int{h[k]});
    lo = std::min(lo, int{l[k]});
  }
#endif
  for (; i < n; ++i) {
    hi = std::max(hi, int{s[i]});
    lo = std::min(lo, int{s[i]});
  }
  return std::max(hi, -lo);
}

// The card's output from the moment recording starts, up to a limit, into a
// WAV file; keeps the peak.
class WavSink : public pc::AudioSink {
 public:
  // Frames handed over before this (the load, with the card silent) are dropped.
  void start_recording(const std::string& path, std::uint32_t rate_hz) {
    wav_.emplace(path, rate_hz, 2);
    rate_ = rate_hz;
  }
  void on_samples(const std::int16_t* stereo, std::size_t frames, std::uint32_t) override {
    if (!wav_ || frames_ >= limit_) return;
    std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(frames, limit_ - frames_));
    peak_ = std::max(peak_, peak_of(stereo, 2 * take));
    wav_->write(stereo, take);
    frames_ += take;
  }
  void set_limit(std::uint64_t frames) { limit_ = frames; }
  void close() { wav_->close(); }
  std::uint64_t frames() const { return frames_; }
  int peak() const { return peak_; }
  std::uint32_t rate() const { return rate_; }

 private:
  std::optional<host::WavFile> wav_;
  std::uint64_t frames_ = 0, limit_ = ~std::uint64_t{0};
  std::uint32_t rate_ = 44100;
  int peak_ = 0;
};

[[noreturn]] void usage(const char* why) {
  std::fprintf(stderr, "render_module: %s\nusage: render_module FILE.s3m SECONDS OUT.wav [--solo C,C,...] [--orders A-B] [--volume V]\n",
               why);
  std::exit(2);
}

[[noreturn]] void refuse(const std::string& why) {
  std::fprintf(stderr, "render_module: %s\n", why.c_str());
  std::exit(2);
}

// The longest a WAV file holds: 4 bytes a frame at 44,100 Hz within its
// 32-bit sizes.
constexpr double kMaxSeconds = 24347;

// SECONDS as a decimal number above 0 and at most kMaxSeconds; nullopt for
// anything else (nan, inf, hexadecimal, trailing letters, out of range).
std::optional<double> parse_seconds(const char* text) {
  if (!*text || std::strspn(text, "0123456789.eE+-") != std::strlen(text)) return std::nullopt;
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  if (*end != '\0' || !std::isfinite(seconds) || !(seconds > 0) || seconds > kMaxSeconds) return std::nullopt;
  return seconds;
}


}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) usage("three arguments needed");
  std::filesystem::path module = argv[1];
  const std::optional<double> parsed = parse_seconds(argv[2]);
  if (!parsed)
    refuse(std::string("SECONDS must be a number of seconds above 0 and at most 24347 (the longest a WAV file "
                       "holds), not '") + argv[2] + "'");
  const double seconds = *parsed;
  std::uint16_t solo = 0;
  int first_order = -1, last_order = -1, volume = -1;
  for (int i = 4; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--solo") && i + 1 < argc) {
      for (char* p = argv[++i]; *p;) {
        long c = std::strtol(p, &p, 10);
        if (c < 0 || c > 7) usage("--solo takes channels 0-7");
        solo = static_cast<std::uint16_t>(solo | (1u << c));
        if (*p == ',') ++p;
        else if (*p) usage("--solo takes a list like 0,3");
      }
    } else if (!std::strcmp(argv[i], "--volume") && i + 1 < argc) {
      char* end = nullptr;
      volume = static_cast<int>(std::strtol(argv[++i], &end, 10));
      if (*end || end == argv[i] || volume < 0 || volume > 64) usage("--volume takes a master volume 0-64");
    } else if (!std::strcmp(argv[i], "--orders") && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%d-%d", &first_order, &last_order) != 2 || first_order < 0 || last_order < first_order)
        usage("--orders takes A-B");
    } else {
      usage("unknown option");
    }
  }
  if (!std::filesystem::is_regular_file(module)) usage("no such module file");
  const std::optional<host::FileIdentity> out = host::identity_of(argv[3]);
  if (out && out == host::identity_of(argv[1])) refuse(std::string("the output ") + argv[3] + " is the module itself");
  const std::string name = module.filename().string();
  WavSink wav;
  module_pc::ModulePc module_pc(module.has_parent_path() ? module.parent_path() : std::filesystem::path("."), name,
                                &wav);
  pc::Pc& pc = module_pc.pc;
  pc::Machine& m = module_pc.machine;
  player::Player& player = module_pc.player;

  auto wall_start = std::chrono::steady_clock::now();
  if (!module_pc.load()) {
    std::fprintf(stderr, "render_module: %s did not load (or its tempo is below 32)\n", name.c_str());
    return 1;
  }
  auto load_done = std::chrono::steady_clock::now();
  if (solo) player.set_muted_channels(static_cast<std::uint16_t>(~solo & 0xFF));
  bool done = false;
  if (last_order >= 0) {
    player.set_interrupt_observer([&](const player::Player& p, bool) {
      // current_order is one past the entry being played
      if (p.song().on_row_tick && p.song().current_row == 1 && p.song().current_order - 1 > last_order) done = true;
    });
  }
  player.player_start();
  if (first_order >= 0) player.jump_to_order(static_cast<std::uint16_t>(first_order));
  if (volume >= 0) player.player_add_master_volume(static_cast<std::int16_t>(volume - player.master_volume()));
  pc.gf1.catch_up();
  pc::Picos start = m.now();
  try {
    wav.start_recording(argv[3], pc.gf1.output_rate_hz());
    wav.set_limit(static_cast<std::uint64_t>(seconds * 44100.0));
    const pc::Picos end = start + static_cast<pc::Picos>(seconds * 1e12);
    while (m.now() < end && !done) m.run_until(std::min(end, m.now() + pc::kPicosPerSecond / 10));
    pc.gf1.catch_up();
    player.player_stop();
    wav.close();
  } catch (const host::HostError& e) {
    std::fprintf(stderr, "render_module: cannot write the WAV file: %s\n", e.what());
    return 1;
  }
  auto wall_end = std::chrono::steady_clock::now();

  double play_wall = std::chrono::duration<double>(wall_end - load_done).count();
  double played = pc::picos_to_seconds(m.now() - start);
  std::printf("%s: %.1f s of music (%llu rows, %llu frames at %u Hz, peak %d) in %.3f s + %.3f s loading: %.0fx real time\n",
              name.c_str(), played, static_cast<unsigned long long>(player.rows_read()),
              static_cast<unsigned long long>(wav.frames()), wav.rate(), wav.peak(), play_wall,
              std::chrono::duration<double>(load_done - wall_start).count(), played / play_wall);
  return 0;
}
