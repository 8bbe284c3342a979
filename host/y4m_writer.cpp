/*
 * Converts canvases to limited-range YCbCr with chroma at half size both ways, and appends them to
 * a YUV4MPEG2 file. The constructor writes the stream header; write_frame fills yuv_ and leaves
 * the output to repeat_frame, which can write the same planes again without converting.
 */
#include "host/y4m_writer.h"

#include <algorithm>

namespace host {
namespace {

constexpr int kW = kCanvasWidth;
constexpr int kH = kCanvasHeight;
// The size is spelled out here and must agree with kW and kH.
constexpr char kHeader[] = "YUV4MPEG2 W640 H480 F60:1 Ip A1:1 C420jpeg XCOLORRANGE=LIMITED\n";
constexpr char kFrameHeader[] = "FRAME\n";

std::uint8_t clamp_byte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

// White gives 16 + (56228 >> 8) = 235, black 16.
std::uint8_t luma(int r, int g, int b) { return clamp_byte(16 + ((66 * r + 129 * g + 25 * b + 128) >> 8)); }
// Takes sums over four pixels, so the shift is 10, not 8. The weights add up to 0, which puts
// greys at 128.
std::uint8_t chroma_blue(int r4, int g4, int b4) {
  return clamp_byte(128 + ((-38 * r4 - 74 * g4 + 112 * b4 + 512) >> 10));
}
std::uint8_t chroma_red(int r4, int g4, int b4) {
  return clamp_byte(128 + ((112 * r4 - 94 * g4 - 18 * b4 + 512) >> 10));
}

Y4mWriter::Y4mWriter(const std::filesystem::path& path) : file_(path), yuv_(kW * kH * 3 / 2) {
  // The size less 1 leaves out the terminating zero.
  file_.write(kHeader, sizeof kHeader - 1);
}

void Y4mWriter::write_frame(const Canvas& canvas) {
  const std::uint8_t* rgb = canvas.rgb.data();
  std::uint8_t* y_plane = yuv_.data();
  std::uint8_t* cb_plane = y_plane + kW * kH;
  std::uint8_t* cr_plane = cb_plane + kW * kH / 4;
  for (int i = 0; i < kW * kH; ++i) y_plane[i] = luma(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  for (int y = 0; y < kH / 2; ++y) {
    const std::uint8_t* top = rgb + (2 * y) * kW * 3;
    const std::uint8_t* bottom = top + kW * 3;
    for (int x = 0; x < kW / 2; ++x) {
      // Two pixels are 6 bytes: a and c start the upper and lower pair of a 2 by 2 block.
      const std::uint8_t* a = top + 6 * x;
      const std::uint8_t* c = bottom + 6 * x;
      int r4 = a[0] + a[3] + c[0] + c[3];
      int g4 = a[1] + a[4] + c[1] + c[4];
      int b4 = a[2] + a[5] + c[2] + c[5];
      cb_plane[y * (kW / 2) + x] = chroma_blue(r4, g4, b4);
      cr_plane[y * (kW / 2) + x] = chroma_red(r4, g4, b4);
    }
  }
  repeat_frame();
}

void Y4mWriter::repeat_frame() {
  file_.write(kFrameHeader, sizeof kFrameHeader - 1);
  file_.write(yuv_.data(), yuv_.size());
  ++frames_;
}

}  // namespace host
