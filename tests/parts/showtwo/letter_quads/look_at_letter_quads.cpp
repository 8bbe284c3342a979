// Development tool, not a test: runs the letter quads with our "GFX.DAT" and
// writes PNG stills of the displayed frames asked for (counted from the
// part's start): look_at_letter_quads DIR FRAME...
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "host/png_writer.h"
#include "parts/showtwo/letter_quads/letter_quads.h"
#include "tests/parts/showtwo/letter_quads/picture_folder.h"

namespace {

struct Stills : pc::FrameSink {
  std::string dir;
  std::set<long> wanted;
  std::uint64_t first = 0;
  void on_frame(const pc::FrameImage& f) override {
    const long n = static_cast<long>(f.number - first);
    if (!wanted.count(n)) return;
    char name[64];
    std::snprintf(name, sizeof name, "/quads_%05ld.png", n);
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
  letter_quads_test::PictureFolderPc pc;
  pc.pc->vga.set_frame_sink(&stills);
  stills.first = pc.pc->vga.frames_completed() + 1;
  run_letter_quads(*pc.pc);
  std::printf("%llu frames\n", static_cast<unsigned long long>(pc.pc->vga.frames_completed() + 1 - stills.first));
  return 0;
}
