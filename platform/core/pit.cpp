/*
 * Works channel 0 out from the clock instead of counting ticks: the moment of the last load and
 * the divisor give both the next IRQ0 and the count a program reads. Divisor bytes written to port
 * 40h end in load(), which starts the periods anew, and run_event() then steps from boundary to
 * boundary.
 */
#include "platform/core/pit.h"

#include "platform/core/machine.h"

namespace pc {

void Pit::install(IoBus& bus) {
  bus.claim_range(kChannel0Port, 4, this);
  next_ = boundary(1);
}

Picos Pit::boundary(std::uint64_t k) const {
  // 128 bits, because with divisor 65536 the product outgrows 64 bits at k = 282, about 15 seconds
  // after the load.
  unsigned __int128 span = static_cast<unsigned __int128>(k) * divisor_ * kPicosPerSecond;
  return start_ + static_cast<Picos>(span / kInputHz);
}

void Pit::load(std::uint32_t divisor) {
  divisor_ = divisor == 0 ? 65536 : divisor;
  start_ = machine_->now();
  periods_done_ = 0;
  next_ = boundary(1);
  machine_->reschedule();
}

void Pit::run_event(Picos /*now*/) {
  machine_->pic().raise(0);
  ++periods_done_;
  // Counted from the load, not from the moment of the call, so a late call does not shift later
  // periods.
  next_ = boundary(periods_done_ + 1);
}

std::uint16_t Pit::current_count() const {
  Picos now = machine_->now();
  unsigned __int128 ticks = static_cast<unsigned __int128>(now - start_) * kInputHz / kPicosPerSecond;
  std::uint32_t into = static_cast<std::uint32_t>(ticks % divisor_);
  // Runs from the divisor down to 1; a full 65536 reads as 0, then 65535.
  return static_cast<std::uint16_t>(divisor_ - into);
}

std::uint8_t Pit::in8(std::uint16_t port) {
  if (port != kChannel0Port) return 0xFF;
  std::uint16_t count = latched_ ? latch_ : current_count();
  std::uint8_t byte;
  if (access_ == 2) {
    byte = static_cast<std::uint8_t>(count >> 8);
    latched_ = false;
  } else if (access_ == 1 || !read_high_next_) {
    byte = static_cast<std::uint8_t>(count);
    // A latched count must survive the low read, so that both bytes come from one moment.
    if (access_ == 3) read_high_next_ = true; else latched_ = false;
  } else {
    byte = static_cast<std::uint8_t>(count >> 8);
    read_high_next_ = false;
    latched_ = false;
  }
  return byte;
}

void Pit::out8(std::uint16_t port, std::uint8_t value) {
  if (port == kControlPort) {
    if ((value >> 6) != 0) return;  // only channel 0 is wired to anything here
    std::uint8_t access = (value >> 4) & 3;
    if (access == 0) {  // counter latch command
      latch_ = current_count();
      latched_ = true;
      read_high_next_ = false;
      return;
    }
    access_ = access;
    low_written_ = false;
    read_high_next_ = false;
    return;
  }
  if (port != kChannel0Port) return;
  switch (access_) {
    case 1: load(value); break;
    case 2: load(std::uint32_t{value} << 8); break;
    default:
      if (!low_written_) {
        pending_low_ = value;
        low_written_ = true;
      } else {
        low_written_ = false;
        // A9h then 04h loads 04A9h = 1193; until the second byte the old period runs on.
        load(pending_low_ | (std::uint32_t{value} << 8));
      }
  }
}

}  // namespace pc
