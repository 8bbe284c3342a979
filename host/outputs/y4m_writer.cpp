/*
 * Turns RGB pictures into limited-range 4:2:0 planes and sends them to a sink as a YUV4MPEG2
 * stream. One buffer, frame_, holds the frame header followed by the Y, Cb and Cr planes. The
 * constructor sends the stream header and fills in the frame header once; both write_frame()
 * overloads then overwrite only the planes and leave sending and counting to repeat_frame().
 */
#include "host/outputs/y4m_writer.h"

#include <algorithm>

namespace host {
namespace {

constexpr int kW = kCanvasWidth;
constexpr int kH = kCanvasHeight;
// The size is spelled out as text, so it has to change together with kW and kH.
constexpr char kHeader[] = "YUV4MPEG2 W640 H480 F60:1 Ip A1:1 C420jpeg XCOLORRANGE=LIMITED\n";
constexpr char kFrameHeader[] = "FRAME\n";
constexpr std::size_t kFrameHeaderBytes = sizeof kFrameHeader - 1;

std::uint8_t clamp_byte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

std::uint8_t luma(int r, int g, int b) { return clamp_byte(16 + ((66 * r + 129 * g + 25 * b + 128) >> 8)); }
// A sum of four pixels carries a factor of 4, hence the shift by 10 where luma() has 8. Full blue:
// b4 = 1020 gives 114752 >> 10 = 112, so 240.
std::uint8_t chroma_blue(int r4, int g4, int b4) {
  return clamp_byte(128 + ((-38 * r4 - 74 * g4 + 112 * b4 + 512) >> 10));
}
std::uint8_t chroma_red(int r4, int g4, int b4) {
  return clamp_byte(128 + ((112 * r4 - 94 * g4 - 18 * b4 + 512) >> 10));
}

Y4mWriter::Y4mWriter(Sink& sink) : sink_(sink), frame_(kFrameHeaderBytes + kW * kH * 3 / 2) {
  std::copy(kFrameHeader, kFrameHeader + kFrameHeaderBytes, frame_.begin());
  sink_.write(kHeader, sizeof kHeader - 1);
}

// The conversion of a whole canvas: the same integer equations as luma(),
// chroma_blue() and chroma_red(), whose results never leave 16..240 for
// bytes in, so no clamping; straight loops over the pixels that the
// compiler turns into vector code.
void rgb_to_yuv420(const std::uint8_t* rgb, std::uint8_t* y_plane, std::uint8_t* cb_plane, std::uint8_t* cr_plane) {
  for (int i = 0; i < kW * kH; ++i) {
    const int r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
    // Adding 16 << 8 before the shift equals luma()'s 16 after it: white gives 60324 >> 8 = 235.
    y_plane[i] = static_cast<std::uint8_t>((66 * r + 129 * g + 25 * b + 128 + (16 << 8)) >> 8);
  }
  for (int y = 0; y < kH / 2; ++y) {
    const std::uint8_t* top = rgb + (2 * y) * kW * 3;
    const std::uint8_t* bottom = top + kW * 3;
    std::uint8_t* cb = cb_plane + y * (kW / 2);
    std::uint8_t* cr = cr_plane + y * (kW / 2);
    for (int x = 0; x < kW / 2; ++x) {
      const int r4 = top[6 * x] + top[6 * x + 3] + bottom[6 * x] + bottom[6 * x + 3];
      const int g4 = top[6 * x + 1] + top[6 * x + 4] + bottom[6 * x + 1] + bottom[6 * x + 4];
      const int b4 = top[6 * x + 2] + top[6 * x + 5] + bottom[6 * x + 2] + bottom[6 * x + 5];
      cb[x] = static_cast<std::uint8_t>(128 + ((-38 * r4 - 74 * g4 + 112 * b4 + 512) >> 10));
      cr[x] = static_cast<std::uint8_t>(128 + ((112 * r4 - 94 * g4 - 18 * b4 + 512) >> 10));
    }
  }
}

void Y4mWriter::write_frame(const Canvas& canvas) {
  std::uint8_t* y_plane = frame_.data() + kFrameHeaderBytes;
  std::uint8_t* cb_plane = y_plane + kW * kH;
  rgb_to_yuv420(canvas.rgb.data(), y_plane, cb_plane, cb_plane + kW * kH / 4);
  // The planes now come from the canvas, so the next convert() must not be told that they hold its
  // own last result.
  holds_conversion_ = false;
  repeat_frame();
}

void Y4mWriter::write_frame(const pc::FrameImage& frame) {
  std::uint8_t* y_plane = frame_.data() + kFrameHeaderBytes;
  std::uint8_t* cb_plane = y_plane + kW * kH;
  frame_to_yuv_.convert(frame, y_plane, cb_plane, cb_plane + kW * kH / 4, holds_conversion_);
  holds_conversion_ = true;
  repeat_frame();
}

void Y4mWriter::repeat_frame() {
  sink_.write(frame_.data(), frame_.size());  // one record: a file keeps the frame whole or not at all
  ++frames_;
}

}  // namespace host
