// Development tool, not a test: runs the pillar field on a PC in mode 13h and
// writes PNG stills of the displayed frames asked for (counted from the
// part's start): look_at_pillar_field DIR FRAME...
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "host/png_writer.h"
#include "parts/showtwo/pillar_field/pillar_field.h"
#include "tests/parts/showtwo/pillar_field/mode_13h_pc.h"

namespace {

struct Stills : pc::FrameSink {
  std::string dir;
  std::set<long> wanted;
  std::uint64_t first = 0;
  void on_frame(const pc::FrameImage& f) override {
    if (!first) return;
    const long n = static_cast<long>(f.number - first);
    if (!wanted.count(n)) return;
    char name[64];
    std::snprintf(name, sizeof name, "/pillar_%05ld.png", n);
    host::write_png(dir + name, f.width, f.height, f.rgb.data());
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s DIR FRAME...\n", argv[0]);
    return 2;
  }
  Stills stills;
  stills.dir = argv[1];
  for (int i = 2; i < argc; ++i) stills.wanted.insert(std::atol(argv[i]));
  pillar_field_test::Mode13hPc pc;
  pc.pc->vga.set_frame_sink(&stills);
  stills.first = pc.pc->vga.frames_completed() + 1;
  run_pillar_field(*pc.pc);
  std::printf("%llu frames\n", static_cast<unsigned long long>(pc.pc->vga.frames_completed() + 1 - stills.first));
  return 0;
}
