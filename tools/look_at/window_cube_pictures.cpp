// Development tool: writes the window cube's texture sheet, scroll font and
// fendo1.dat as PNGs (enlarged, in the part's palette) into the folder named
// on the command line, for looking at.
#include <cstdio>
#include <filesystem>
#include <vector>

#include "assets/pictures/window_cube/fendo1_picture.h"
#include "assets/pictures/window_cube/scroll_font.h"
#include "assets/pictures/window_cube/sheet_palette.h"
#include "assets/pictures/window_cube/texture_sheet.h"
#include "host/outputs/png_writer.h"

namespace {

void write(const std::filesystem::path& path, const std::uint8_t* pixels, int width, int height, int scale) {
  const auto& pal = window_cube_art::sheet_palette();
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width * scale * height * scale * 3));
  for (int y = 0; y < height * scale; ++y)
    for (int x = 0; x < width * scale; ++x) {
      const std::uint8_t c = pixels[(y / scale) * width + x / scale];
      for (int k = 0; k < 3; ++k)
        rgb[static_cast<std::size_t>((y * width * scale + x) * 3 + k)] =
            static_cast<std::uint8_t>(pal[static_cast<std::size_t>(3 * c + k)] * 255 / 63);
    }
  host::write_png(path, width * scale, height * scale, rgb.data());
  std::printf("%s\n", path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  write(dir / "texture_sheet.png", window_cube_art::texture_sheet().data(), 256, 192, 3);
  const auto fendo = window_cube_art::make_fendo1_picture();
  write(dir / "fendo1.png", fendo.data(), 256, 192, 3);
  // The font as a strip of glyphs, five rows of six.
  std::vector<std::uint8_t> strip(6 * 30 * 5 * 15);
  const auto& font = window_cube_art::scroll_font();
  for (int g = 0; g < 30; ++g)
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 30; ++x)
        strip[static_cast<std::size_t>(((g / 6) * 15 + y) * 180 + (g % 6) * 30 + x)] =
            font[static_cast<std::size_t>(g * 450 + y * 30 + x)];
  write(dir / "scroll_font.png", strip.data(), 180, 75, 4);
  return 0;
}
