/*
 * Writes chosen frames of a running part as PNGs. The command line gives the folder and the frame
 * set. A sink sits on the VGA while the part runs, numbers each frame from the part's start and
 * skips those not in the set.
 */
#include "tools/look_at/part_stills.h"

#include <cstdio>
#include <cstdlib>

#include "host/outputs/png_writer.h"

namespace part_test {

namespace {

struct Stills : pc::FrameSink {
  const StillsWanted& wanted;
  const std::string& prefix;
  std::uint64_t first = 0;
  Stills(const StillsWanted& w, const std::string& p) : wanted(w), prefix(p) {}
  void on_frame(const pc::FrameImage& f) override {
    const long n = static_cast<long>(f.number - first);
    if (!wanted.frames.count(n)) return;
    char name[64];
    std::snprintf(name, sizeof name, "_%05ld.png", n);
    host::write_png(wanted.dir + "/" + prefix + name, f.width, f.height, f.rgb.data());
  }
};

}  // namespace

std::optional<StillsWanted> StillsWanted::from_command_line(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s DIR FRAME...\n", argv[0]);
    return std::nullopt;
  }
  StillsWanted w;
  w.dir = argv[1];
  for (int i = 2; i < argc; ++i) w.frames.insert(std::atol(argv[i]));
  return w;
}

void run_with_stills(pc::Pc& pc, const StillsWanted& wanted, const std::string& prefix, void (*part)(pc::Pc&)) {
  Stills stills(wanted, prefix);
  pc.vga.set_frame_sink(&stills);
  // Makes the next frame still 0: after 7 completed frames first is 8, and frame 8 gives 8 - 8.
  stills.first = pc.vga.frames_completed() + 1;
  part(pc);
  // The sink is a local, so it must be detached before it goes out of scope.
  pc.vga.set_frame_sink(nullptr);
  std::printf("%llu frames\n", static_cast<unsigned long long>(pc.vga.frames_completed() + 1 - stills.first));
}

}  // namespace part_test
