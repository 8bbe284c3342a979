#pragma once
#include "platform/core/time.h"

namespace pc {

// A device with work at moments of its own (a timer period, a frame due). The
// machine calls run_event() once the clock has reached next_event(); a device
// whose next moment changes outside run_event() calls Machine::reschedule().
// run_event() must not run program code: interrupts are delivered afterwards.
class Scheduled {
 public:
  virtual ~Scheduled() = default;
  virtual Picos next_event() const = 0;
  virtual void run_event(Picos now) = 0;
};

}  // namespace pc
