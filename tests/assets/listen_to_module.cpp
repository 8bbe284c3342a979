// listen_to_module NAME MASTER_VOLUME SECONDS OUT.wav
//
// A development tool for listening: renders one of our generated modules
// through the player and the card at a chosen master volume into a 16-bit
// stereo WAV and prints its levels.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "gen/registry.h"
#include "module_render.h"

namespace {

void put(std::ofstream& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: listen_to_module NAME MASTER_VOLUME SECONDS OUT.wav\n");
    return 2;
  }
  const assets::Registry registry = assets::all_outputs();
  const assets::Output* module = registry.find(argv[1]);
  if (!module) {
    std::fprintf(stderr, "listen_to_module: no output named %s\n", argv[1]);
    return 2;
  }
  const assets_test::Rendering r =
      assets_test::render_module(module->make(), argv[1], std::atof(argv[3]), std::atoi(argv[2]));
  std::ofstream out(argv[4], std::ios::binary);
  const auto data = static_cast<std::uint32_t>(2 * r.stereo.size());
  out.write("RIFF", 4);
  put(out, 36 + data, 4);
  out.write("WAVEfmt ", 8);
  put(out, 16, 4);
  put(out, 1, 2);
  put(out, 2, 2);
  put(out, r.rate_hz, 4);
  put(out, r.rate_hz * 4, 4);
  put(out, 4, 2);
  put(out, 16, 2);
  out.write("data", 4);
  put(out, data, 4);
  for (std::int16_t s : r.stereo) put(out, static_cast<std::uint16_t>(s), 2);
  if (!out) {
    std::fprintf(stderr, "listen_to_module: cannot write %s\n", argv[4]);
    return 1;
  }
  const assets_test::Levels l = assets_test::measure(r);
  std::printf("%s at master volume %s: peak %d, %llu samples clipped, rms %.1f dBFS\n", argv[1], argv[2], l.peak,
              static_cast<unsigned long long>(l.clipped), l.rms_dbfs);
  return 0;
}
