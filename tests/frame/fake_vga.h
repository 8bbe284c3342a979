#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/machine.h"

namespace frame_test {

// A stand-in for the VGA with just what drawing code needs to be checked on a
// bare machine: four planes written through the map mask, the DAC, the CRTC
// registers, a retrace bit on a fixed period, and a log of every port write.
class FakeVga : public pc::IoDevice, public pc::MemoryDevice {
 public:
  struct PortWrite {
    pc::Picos time;
    std::uint16_t port;
    std::uint8_t value;
    bool interrupts_enabled;
  };

  static constexpr pc::Picos kPeriod = 18'000 * pc::kPicosPerMicro;
  static constexpr pc::Picos kRetrace = 500 * pc::kPicosPerMicro;  // at the end of each period

  explicit FakeVga(pc::Machine& m) : m_(m) {
    m.bus().claim_range(0x3C0, 0x20, this);
    m.memory().map_video(this);
    set_window(0xA0000, 0x10000);
    for (auto& p : planes) p.fill(0);
    crtc.fill(0);
    dac.fill(0);
  }

  std::uint8_t in8(std::uint16_t port) override {
    if (port == 0x3DA) return in_retrace(m_.now()) ? 0x08 : 0x00;
    if (port == 0x3D5) return crtc[crtc_index];
    if (port == 0x3C5) return seq_index == 2 ? map_mask : 0;
    return 0xFF;
  }
  void out8(std::uint16_t port, std::uint8_t v) override {
    log.push_back({m_.now(), port, v, m_.interrupt_flag()});
    switch (port) {
      case 0x3C4: seq_index = v; break;
      case 0x3C5: if (seq_index == 2) map_mask = v & 0x0F; break;
      case 0x3C8: dac_index = v; dac_component = 0; break;
      case 0x3C9:
        dac[(3 * dac_index + dac_component) % 768] = v & 0x3F;
        if (++dac_component == 3) { dac_component = 0; dac_index = static_cast<std::uint8_t>(dac_index + 1); }
        break;
      case 0x3D4: crtc_index = v; break;
      case 0x3D5: crtc[crtc_index] = v; break;
      default: break;
    }
  }
  pc::Picos when_port_matches(std::uint16_t port, std::uint8_t mask, std::uint8_t value, pc::Picos from) override {
    if (port != 0x3DA || (mask & 0x08) == 0) return pc::kNever;
    const bool want = (value & 0x08) != 0;
    const pc::Picos base = from - from % kPeriod;
    if (in_retrace(from) == want) return from;
    return want ? base + kPeriod - kRetrace : base + kPeriod;
  }

  // Offsets into the window at A0000h, 64 KB.
  std::uint8_t mem_read8(std::uint32_t o) override { return planes[0][o]; }
  void mem_write8(std::uint32_t o, std::uint8_t v) override {
    for (int p = 0; p < 4; ++p)
      if (map_mask & (1 << p)) planes[static_cast<std::size_t>(p)][o] = v;
  }

  // Pixel x of the unchained row at byte `row_offset` (segment A000h).
  std::uint8_t pixel(std::uint32_t row_offset, int x) const {
    return planes[static_cast<std::size_t>(x & 3)][(row_offset + static_cast<std::uint32_t>(x >> 2)) & 0xFFFF];
  }
  void set_pixel(std::uint32_t row_offset, int x, std::uint8_t v) {
    planes[static_cast<std::size_t>(x & 3)][(row_offset + static_cast<std::uint32_t>(x >> 2)) & 0xFFFF] = v;
  }
  std::uint16_t display_start() const { return static_cast<std::uint16_t>(crtc[0x0C] << 8 | crtc[0x0D]); }

  // Port writes to `port` in the log.
  std::vector<std::uint8_t> writes_to(std::uint16_t port) const {
    std::vector<std::uint8_t> out;
    for (const PortWrite& w : log)
      if (w.port == port) out.push_back(w.value);
    return out;
  }

  static bool in_retrace(pc::Picos t) { return t % kPeriod >= kPeriod - kRetrace; }

  std::array<std::array<std::uint8_t, 65536>, 4> planes;
  std::array<std::uint8_t, 256> crtc;
  std::array<std::uint8_t, 768> dac;
  std::uint8_t seq_index = 0, map_mask = 0x0F, crtc_index = 0, dac_index = 0;
  int dac_component = 0;
  std::vector<PortWrite> log;

 private:
  pc::Machine& m_;
};

}  // namespace frame_test
