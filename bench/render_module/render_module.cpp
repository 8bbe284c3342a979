// render_module FILE.s3m SECONDS OUT.wav [--solo C,C,...] [--orders FIRST-LAST]
//
// Loads a module and plays it through the player on the emulated PC (the real
// GF1 and DOS), headless and as fast as the host allows, and writes what the
// card outputs as a 16-bit stereo WAV at the card's rate (44,100 Hz). For
// listening and measuring; it prints how much faster than real time it ran.
// SECONDS is above 0 and at most 24347, the longest a WAV file holds; the
// output may not be the module itself.
//   --solo C,C,...     hear only these channels (0-7)
//   --orders A-B       start at order entry A; stop once entry B has played
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/dos/dos_requests.h"
#include "platform/pc/pc.h"
#include "player/data_layout.h"
#include "player/player.h"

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

class WavFile : public pc::AudioSink {
 public:
  explicit WavFile(const std::string& path) : out_(path, std::ios::binary) {
    char header[44] = {};
    out_.write(header, sizeof header);  // filled in by finish()
  }
  bool good() const { return out_.good(); }
  // Frames handed over before this (the load, with the card silent) are dropped.
  void start_recording() { recording_ = true; }
  void on_samples(const std::int16_t* stereo, std::size_t frames, std::uint32_t rate_hz) override {
    rate_ = rate_hz;
    if (!recording_ || frames_ >= limit_) return;
    std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(frames, limit_ - frames_));
    peak_ = std::max(peak_, peak_of(stereo, 2 * take));
    if constexpr (std::endian::native == std::endian::little) {
      out_.write(reinterpret_cast<const char*>(stereo), static_cast<std::streamsize>(4 * take));
    } else {
      bytes_.resize(4 * take);
      for (std::size_t i = 0; i < 2 * take; ++i) {
        const auto s = static_cast<std::uint16_t>(stereo[i]);
        bytes_[2 * i] = static_cast<char>(s & 0xFF);
        bytes_[2 * i + 1] = static_cast<char>(s >> 8);
      }
      out_.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
    }
    frames_ += take;
  }
  void set_limit(std::uint64_t frames) { limit_ = frames; }
  void finish() {
    auto put32 = [this](std::uint32_t v) {
      char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
      out_.write(b, 4);
    };
    auto put16 = [this](std::uint16_t v) {
      char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
      out_.write(b, 2);
    };
    std::uint32_t data = static_cast<std::uint32_t>(frames_ * 4);
    out_.seekp(0);
    out_.write("RIFF", 4);
    put32(36 + data);
    out_.write("WAVEfmt ", 8);
    put32(16);
    put16(1);  // PCM
    put16(2);
    put32(rate_);
    put32(rate_ * 4);
    put16(4);
    put16(16);
    out_.write("data", 4);
    put32(data);
  }
  // Writes out what is buffered; false when any write failed (a full disk).
  bool close() {
    out_.close();
    return !out_.fail();
  }
  std::uint64_t frames() const { return frames_; }
  int peak() const { return peak_; }
  std::uint32_t rate() const { return rate_; }

 private:
  std::ofstream out_;
  std::vector<char> bytes_;
  bool recording_ = false;
  std::uint64_t frames_ = 0, limit_ = ~std::uint64_t{0};
  std::uint32_t rate_ = 44100;
  int peak_ = 0;
};

[[noreturn]] void usage(const char* why) {
  std::fprintf(stderr, "render_module: %s\nusage: render_module FILE.s3m SECONDS OUT.wav [--solo C,C,...] [--orders A-B]\n",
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

// Whether `out` names the file `in` is (through links, or as a hard link).
bool same_file(const char* in, const char* out) {
  struct stat a, b;
  return stat(in, &a) == 0 && stat(out, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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
  int first_order = -1, last_order = -1;
  for (int i = 4; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--solo") && i + 1 < argc) {
      for (char* p = argv[++i]; *p;) {
        long c = std::strtol(p, &p, 10);
        if (c < 0 || c > 7) usage("--solo takes channels 0-7");
        solo = static_cast<std::uint16_t>(solo | (1u << c));
        if (*p == ',') ++p;
        else if (*p) usage("--solo takes a list like 0,3");
      }
    } else if (!std::strcmp(argv[i], "--orders") && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%d-%d", &first_order, &last_order) != 2 || first_order < 0 || last_order < first_order)
        usage("--orders takes A-B");
    } else {
      usage("unknown option");
    }
  }
  if (!std::filesystem::is_regular_file(module)) usage("no such module file");
  if (same_file(argv[1], argv[3])) refuse(std::string("the output ") + argv[3] + " is the module itself");
  WavFile wav(argv[3]);
  if (!wav.good()) usage("cannot write the WAV file");

  pc::Pc pc(module.has_parent_path() ? module.parent_path() : std::filesystem::path("."));
  pc::Machine& m = pc.machine;
  pc.gf1.set_audio_sink(&wav);
  pc.dos.start_program();
  // Like the demo frame: shrink the program's block so DOS has memory to give.
  pc::dos_requests::resize(m, pc.dos.psp(), 0x2000, m.cpu());

  player::Player player(m, pc.dos.reserve_image(player::layout::kDataParagraphs));
  std::string name = module.filename().string();
  std::uint16_t name_segment = pc.dos.reserve_image(static_cast<std::uint16_t>(name.size() / 16 + 1));
  for (std::size_t i = 0; i <= name.size(); ++i)
    m.write8(name_segment, static_cast<std::uint16_t>(i), i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);

  auto wall_start = std::chrono::steady_clock::now();
  player.player_init(0x220);
  player.player_load(pc::FarPtr{0, name_segment});
  if (player.song().tick_step == 0) {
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
  pc.gf1.catch_up();
  wav.start_recording();
  wav.set_limit(static_cast<std::uint64_t>(seconds * 44100.0));

  pc::Picos start = m.now();
  pc::Picos end = start + static_cast<pc::Picos>(seconds * 1e12);
  while (m.now() < end && !done) m.run_until(std::min(end, m.now() + pc::kPicosPerSecond / 10));
  pc.gf1.catch_up();
  player.player_stop();
  wav.finish();
  auto wall_end = std::chrono::steady_clock::now();
  if (!wav.close()) {
    std::fprintf(stderr, "render_module: cannot write the WAV file %s\n", argv[3]);
    return 1;
  }

  double play_wall = std::chrono::duration<double>(wall_end - load_done).count();
  double played = pc::picos_to_seconds(m.now() - start);
  std::printf("%s: %.1f s of music (%llu rows, %llu frames at %u Hz, peak %d) in %.3f s + %.3f s loading: %.0fx real time\n",
              name.c_str(), played, static_cast<unsigned long long>(player.rows_read()),
              static_cast<unsigned long long>(wav.frames()), wav.rate(), wav.peak(), play_wall,
              std::chrono::duration<double>(load_done - wall_start).count(), played / play_wall);
  return 0;
}
