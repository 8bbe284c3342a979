#pragma once
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "platform/bios/video_bios.h"
#include "platform/core/machine.h"
#include "platform/vga/vga.h"

namespace vga_test {

// Keeps the last frame the VGA delivered, and how many came.
class LastFrameSink : public pc::FrameSink {
 public:
  void on_frame(const pc::FrameImage& frame) override {
    last = frame;
    ++count;
  }
  // Packed r | g << 8 | b << 16 of pixel (x, y) of the last frame.
  std::uint32_t pixel(int x, int y) const {
    const std::uint8_t* p = last.rgb.data() + (static_cast<std::size_t>(y) * last.width + x) * 3;
    return p[0] | (p[1] << 8) | (std::uint32_t{p[2]} << 16);
  }
  pc::FrameImage last;
  int count = 0;
};

// 6-bit DAC components as the packed 8-bit RGB the frames carry.
constexpr std::uint32_t rgb6(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  auto c = [](std::uint8_t v) { return std::uint32_t((v << 2) | (v >> 4)); };
  return c(r) | (c(g) << 8) | (c(b) << 16);
}

// A machine with the VGA and its BIOS, as the programs see them.
struct VgaMachine {
  pc::Machine m;
  pc::Vga vga{m};
  pc::VideoBios bios{m, vga};
  LastFrameSink sink;

  VgaMachine() { vga.set_frame_sink(&sink); }

  void set_mode(std::uint8_t mode) {
    pc::Regs r;
    r.set_ah(0x00);
    r.set_al(mode);
    m.interrupt(0x10, r);
  }
  // (index, value) pairs as single 16-bit writes to an index port.
  void write_indexed(std::uint16_t port, std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> pairs) {
    for (auto [index, value] : pairs) m.out16(port, static_cast<std::uint16_t>(index | (value << 8)));
  }
  std::uint8_t read_indexed(std::uint16_t port, std::uint8_t index) {
    m.out8(port, index);
    return m.in8(static_cast<std::uint16_t>(port + 1));
  }
  void set_colour(std::uint8_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    m.out8(0x3C8, index);
    m.out8(0x3C9, r);
    m.out8(0x3C9, g);
    m.out8(0x3C9, b);
  }
  // Runs until the next frame has been delivered.
  void next_frame() {
    int before = sink.count;
    while (sink.count == before) m.run_until(m.now() + 1'000'000'000);  // 1 ms steps
  }
  // The retrace waits of the programs: the start and the end of a retrace.
  void wait_retrace_start() {
    m.wait_port(0x3DA, 0x08, 0x00);
    m.wait_port(0x3DA, 0x08, 0x08);
  }
};

// The generic tweak of BIOS mode 13h into an unchained mode: memory mode,
// clock and the mode's CRTC pairs with the protection lifted.
inline void tweak_mode13(VgaMachine& pc, std::uint8_t misc,
                         std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> crtc) {
  pc.write_indexed(0x3C4, {{0x04, 0x06}, {0x00, 0x01}});
  pc.m.out8(0x3C2, misc);
  pc.write_indexed(0x3C4, {{0x00, 0x03}});
  std::uint8_t v11 = pc.read_indexed(0x3D4, 0x11);
  pc.write_indexed(0x3D4, {{0x11, static_cast<std::uint8_t>(v11 & 0x7F)}});
  pc.write_indexed(0x3D4, crtc);
  pc.write_indexed(0x3C4, {{0x02, 0x0F}});
}

inline void set_mode_320x162(VgaMachine& pc) {
  pc.set_mode(0x13);
  tweak_mode13(pc, 0xE3,
               {{0x06, 0x40}, {0x07, 0x3E}, {0x09, 0x42}, {0x10, 0xFF}, {0x11, 0xFE}, {0x12, 0xFF}, {0x14, 0x00},
                {0x15, 0xE7}, {0x16, 0x31}, {0x17, 0xE3}});
}

inline void set_mode_256x240(VgaMachine& pc) {
  pc.set_mode(0x13);
  tweak_mode13(pc, 0xE3,
               {{0x00, 0x5F}, {0x01, 0x3F}, {0x02, 0x42}, {0x03, 0x9F}, {0x04, 0x4C}, {0x05, 0x00}, {0x06, 0x0D},
                {0x07, 0x3E}, {0x09, 0x41}, {0x10, 0xEA}, {0x11, 0xAC}, {0x12, 0xDF}, {0x14, 0x00}, {0x15, 0xE7},
                {0x16, 0x06}, {0x17, 0xE3}});
  pc.write_indexed(0x3D4, {{0x13, 0x20}});
}

inline void set_mode_320x240(VgaMachine& pc) {
  pc.set_mode(0x13);
  tweak_mode13(pc, 0xE3,
               {{0x06, 0x40}, {0x07, 0x3E}, {0x09, 0x01}, {0x10, 0xFF}, {0x11, 0xFE}, {0x12, 0xFF}, {0x14, 0x00},
                {0x15, 0xE7}, {0x16, 0x23}, {0x17, 0xE3}, {0x18, 0xE0}});
}

}  // namespace vga_test
