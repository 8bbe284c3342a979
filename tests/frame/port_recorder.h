#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/machine.h"

namespace frame_test {

// Sits on the bus in front of a device (the VGA) and records every byte
// written to its ports, passing all accesses on unchanged.
class PortRecorder : public pc::IoDevice {
 public:
  struct Write {
    pc::Picos time;
    std::uint16_t port;
    std::uint8_t value;
  };

  PortRecorder(pc::Machine& m, pc::IoDevice& device, std::uint16_t first, std::uint16_t count)
      : m_(m), device_(device) {
    m.bus().claim_range(first, count, this);
  }

  std::uint8_t in8(std::uint16_t port) override { return device_.in8(port); }
  void out8(std::uint16_t port, std::uint8_t value) override {
    writes.push_back({m_.now(), port, value});
    device_.out8(port, value);
  }
  pc::Picos when_port_matches(std::uint16_t port, std::uint8_t mask, std::uint8_t value, pc::Picos from) override {
    return device_.when_port_matches(port, mask, value, from);
  }

  std::vector<Write> writes;

 private:
  pc::Machine& m_;
  pc::IoDevice& device_;
};

}  // namespace frame_test
