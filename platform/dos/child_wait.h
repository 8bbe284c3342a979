#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/core/machine.h"
#include "platform/dos/child_link.h"

namespace pc {

// Answer bytes that may wait for the child to read them (256 answers), in the
// channel and in the wait's own buffer together; while that many wait, the
// child's further requests stay unread.
inline constexpr std::size_t kAnswerBufferBytes = 512;

// Serves one interrupt F0h request: AX in, AX out.
using ServeRequest = std::function<std::uint16_t(std::uint16_t)>;

// DOS waiting for a child: the machine runs with interrupts enabled, its time
// following `clock` from `started`, the wall time at which the child was
// started, when the wait begins (never ahead of it), while
// each request of the child (two bytes, AL then AH) is served through `serve`
// and its answer (AX after it, AL then AH) goes back, in order.
//
// The machine looks at the child at least once per millisecond of its own
// time: a request is served at the first look after it came, and the child's
// end is taken at the wall time of the first look that sees it. A machine
// slower than real time therefore answers as promptly as its steps allow (a
// request takes effect at the machine's moment, behind the wall clock) and
// catches up after the end, so that its run lasts as long as the child's did.
// Returns the child's exit status.
int wait_for_child(Machine& machine, ChildLink& child, WallClock& clock, std::chrono::nanoseconds started,
                   const ServeRequest& serve);

}  // namespace pc
