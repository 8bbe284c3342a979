#pragma once
#include <cstdint>

#include "platform/core/io_bus.h"

namespace pc {

// The interrupt controller as the programs use it: IRQ0 to vector 08h, one
// request latch, an in-service bit cleared by the end-of-interrupt command
// (port 20h := 20h) and the mask register at 21h.
class Pic : public IoDevice {
 public:
  static constexpr std::uint16_t kCommandPort = 0x20;
  static constexpr std::uint16_t kMaskPort = 0x21;
  static constexpr std::uint8_t kVectorBase = 0x08;

  void install(IoBus& bus) {
    bus.claim(kCommandPort, this);
    bus.claim(kMaskPort, this);
  }

  void raise(int irq) { request_ |= static_cast<std::uint8_t>(1u << irq); }

  // The lowest requested, unmasked line that nothing of equal or higher
  // priority is in service for; -1 if none.
  int deliverable() const {
    std::uint8_t ready = request_ & ~mask_;
    for (int irq = 0; irq < 8; ++irq) {
      if (in_service_ & (1u << irq)) return -1;
      if (ready & (1u << irq)) return irq;
    }
    return -1;
  }

  // The CPU takes the interrupt: the request becomes in service.
  std::uint8_t acknowledge(int irq) {
    request_ &= static_cast<std::uint8_t>(~(1u << irq));
    in_service_ |= static_cast<std::uint8_t>(1u << irq);
    return static_cast<std::uint8_t>(kVectorBase + irq);
  }

  bool in_service(int irq) const { return in_service_ & (1u << irq); }
  bool requested(int irq) const { return request_ & (1u << irq); }
  std::uint8_t mask() const { return mask_; }

  std::uint8_t in8(std::uint16_t port) override { return port == kMaskPort ? mask_ : in_service_; }
  void out8(std::uint16_t port, std::uint8_t value) override {
    if (port == kMaskPort) {
      mask_ = value;
    } else if (value == 0x20) {  // non-specific end of interrupt: the highest in service ends
      for (int irq = 0; irq < 8; ++irq) {
        if (in_service_ & (1u << irq)) {
          in_service_ &= static_cast<std::uint8_t>(~(1u << irq));
          break;
        }
      }
    }
  }

 private:
  std::uint8_t request_ = 0;
  std::uint8_t in_service_ = 0;
  std::uint8_t mask_ = 0;
};

}  // namespace pc
