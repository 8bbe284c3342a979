#pragma once
#include <cstdint>

#include "platform/core/io_bus.h"
#include "platform/core/scheduled.h"

namespace pc {

class Machine;

// Channel 0 of the programmable interval timer (ports 40h and 43h). It raises
// IRQ0 once per period of count / 1,193,182 s; a count of 0 means 65,536.
// Period boundaries are computed from the moment the count was loaded, in exact
// integer arithmetic, so the rate never drifts.
class Pit : public IoDevice, public Scheduled {
 public:
  static constexpr std::uint64_t kInputHz = 1'193'182;
  static constexpr std::uint16_t kChannel0Port = 0x40;
  static constexpr std::uint16_t kControlPort = 0x43;

  explicit Pit(Machine& machine) : machine_(&machine) {}
  void install(IoBus& bus);

  std::uint8_t in8(std::uint16_t port) override;
  void out8(std::uint16_t port, std::uint8_t value) override;

  Picos next_event() const override { return next_; }
  void run_event(Picos now) override;

  // The loaded divisor (1..65536) and the period it gives.
  std::uint32_t divisor() const { return divisor_; }
  Picos period_start() const { return start_; }

 private:
  Picos boundary(std::uint64_t k) const;
  void load(std::uint32_t divisor);
  std::uint16_t current_count() const;

  Machine* machine_;  // a pointer, so that a new timer can be assigned over this one
  std::uint32_t divisor_ = 65536;
  Picos start_ = 0;
  std::uint64_t periods_done_ = 0;
  Picos next_ = 0;
  std::uint8_t access_ = 3;      // control bits 5-4 of channel 0
  bool low_written_ = false;     // low/high sequence: low byte seen
  std::uint8_t pending_low_ = 0;
  bool read_high_next_ = false;
  bool latched_ = false;
  std::uint16_t latch_ = 0;
};

}  // namespace pc
