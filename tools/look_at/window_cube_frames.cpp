// Development tool: runs the window cube on a fresh PC serving DATA_DIR and
// writes the frames shown after the listed part frames as PNGs into OUT_DIR.
//   window_cube_look_at_frames DATA_DIR OUT_DIR FRAME...
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host/outputs/png_writer.h"
#include "parts/showone/window_cube/window_cube.h"
#include "platform/dos/dos_requests.h"

namespace {

class Stills : public pc::FrameSink {
 public:
  explicit Stills(std::filesystem::path dir) : dir_(std::move(dir)) {}
  void on_frame(const pc::FrameImage& f) override {
    if (pending_ < 0) return;
    const auto path = dir_ / ("window_cube_" + std::to_string(pending_) + ".png");
    host::write_png(path, f.width, f.height, f.rgb.data());
    std::printf("%s (%dx%d)\n", path.c_str(), f.width, f.height);
    // Every second scan line into the contact sheet, five stills a row.
    const int cell = static_cast<int>(shown_++);
    const int cw = f.width + 4, ch = f.height / 2 + 4;
    const int cols = 5;
    const int rows = cell / cols + 1;
    sheet_.resize(static_cast<std::size_t>(cols * cw * rows * ch * 3), 40);
    for (int y = 0; y < f.height / 2; ++y)
      for (int x = 0; x < f.width; ++x)
        for (int k = 0; k < 3; ++k)
          sheet_[static_cast<std::size_t>((((cell / cols) * ch + y) * cols * cw + (cell % cols) * cw + x) * 3 + k)] =
              f.rgb[static_cast<std::size_t>((2 * y * f.width + x) * 3 + k)];
    sheet_rows_ = rows;
    sheet_width_ = cols * cw;
    sheet_height_ = ch;
    pending_ = -1;
  }
  void write_sheet() {
    if (sheet_.empty()) return;
    host::write_png(dir_ / "contact_sheet.png", sheet_width_, sheet_rows_ * sheet_height_, sheet_.data());
  }
  int pending_ = -1;
  std::size_t shown_ = 0;
  std::vector<std::uint8_t> sheet_;
  int sheet_rows_ = 0, sheet_width_ = 0, sheet_height_ = 0;

 private:
  std::filesystem::path dir_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s DATA_DIR OUT_DIR FRAME...\n", argv[0]);
    return 2;
  }
  std::set<int> wanted;
  for (int i = 3; i < argc; ++i) wanted.insert(std::atoi(argv[i]));
  std::filesystem::create_directories(argv[2]);
  pc::Pc pc(argv[1]);
  Stills stills(argv[2]);
  pc.vga.set_frame_sink(&stills);
  pc.machine.set_trace_sink([](const std::string& line) { std::fprintf(stderr, "trace: %s\n", line.c_str()); });
  pc.dos.start_program();
  // As the demo frame does: the program's block shrunk to 6400h paragraphs.
  pc::dos_requests::resize(pc.machine, pc.dos.psp(), 0x6400);
  window_cube::WindowCube part(pc);
  part.set_up();
  while (part.state().frame < window_cube::kFrames) {
    part.run_frame();
    if (wanted.count(part.state().frame)) stills.pending_ = part.state().frame;
  }
  stills.write_sheet();
  const auto result = part.finish();
  std::printf("angles %u %u %u, draw page %04X\n", result.cube_angles[0], result.cube_angles[1],
              result.cube_angles[2], result.draw_page);
  return 0;
}
