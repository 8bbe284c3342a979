#pragma once
#include <cstdint>

#include "platform/core/machine.h"
#include "platform/vga/frame_image.h"

namespace pc {

// The VGA: registers, four 64 KB planes, CPU read/write paths and the
// register-driven scan-out. (Being filled in.)
class Vga : public IoDevice, public MemoryDevice, public Scheduled {
 public:
  explicit Vga(Machine& machine);

  void set_frame_sink(FrameSink* sink) { sink_ = sink; }

  std::uint8_t in8(std::uint16_t port) override;
  void out8(std::uint16_t port, std::uint8_t value) override;
  std::uint8_t mem_read8(std::uint32_t address) override;
  void mem_write8(std::uint32_t address, std::uint8_t value) override;
  Picos next_event() const override { return kNever; }
  void run_event(Picos) override {}

 private:
  Machine& machine_;
  FrameSink* sink_ = nullptr;
};

}  // namespace pc
