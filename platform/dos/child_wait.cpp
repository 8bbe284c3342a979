#include "platform/dos/child_wait.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace pc {

namespace {
constexpr Picos kStep = kPicosPerSecond / 1000;  // the machine runs at most 1 ms between looks at the child
constexpr std::chrono::milliseconds kIdle{1};     // the longest nap while the machine is level with the wall

Picos to_picos(std::chrono::nanoseconds d) { return d.count() > 0 ? static_cast<Picos>(d.count()) * 1000 : 0; }

class Wait {
 public:
  Wait(Machine& machine, ChildLink& child, WallClock& clock, const ServeRequest& serve)
      : machine_(machine), child_(child), clock_(clock), serve_(serve) {}

  int run(std::chrono::nanoseconds wall_start) {
    const Picos machine_start = machine_.now();
    machine_.sti();  // DOS waits with interrupts enabled: the timer keeps running
    for (;;) {
      // The end is taken at the wall time it is seen, which is at most one
      // step after it happened, and the machine's run ends at that moment.
      if (!end_) {
        if (std::optional<int> status = child_.ended()) {
          end_ = clock_.now();
          status_ = *status;
        }
      }
      const Picos target = machine_start + to_picos((end_ ? *end_ : clock_.now()) - wall_start);
      // A machine behind the wall clock catches up one step at a time, and
      // the child is served between the steps, never only once it is level.
      if (machine_.now() < target) machine_.run_until(std::min(target, machine_.now() + kStep));
      exchange();
      if (machine_.now() < target) continue;
      if (end_) return status_;
      child_.wait(kIdle, room() > 0, !answers_.empty());
    }
  }

 private:
  std::size_t room() const {
    const std::size_t waiting = child_.answers_unread() + answers_.size() + request_.size();
    return waiting < kAnswerBufferBytes ? kAnswerBufferBytes - waiting : 0;
  }

  // Answers out as far as the channel takes them, then the requests whose
  // answers have room in the buffer: a child that does not read its answers
  // fills it and then waits with its further requests unread. One look takes
  // at most a buffer's worth, so a child that floods the channel cannot hold
  // the machine up either.
  void exchange() {
    flush();
    std::uint8_t bytes[kAnswerBufferBytes];
    std::size_t budget = kAnswerBufferBytes;
    while (std::size_t got = std::min(budget, room()) > 0 ? child_.receive(bytes, std::min(budget, room())) : 0) {
      budget -= got;
      for (std::size_t i = 0; i < got; ++i) {
        request_.push_back(bytes[i]);
        if (request_.size() < 2) continue;
        const std::uint16_t ax = serve_(static_cast<std::uint16_t>(request_[0] | (request_[1] << 8)));
        request_.clear();
        answers_.push_back(static_cast<std::uint8_t>(ax));
        answers_.push_back(static_cast<std::uint8_t>(ax >> 8));
      }
      flush();
    }
  }

  void flush() {
    if (answers_.empty()) return;
    std::size_t taken = child_.send(answers_.data(), answers_.size());
    answers_.erase(answers_.begin(), answers_.begin() + static_cast<std::ptrdiff_t>(taken));
  }

  Machine& machine_;
  ChildLink& child_;
  WallClock& clock_;
  const ServeRequest& serve_;
  std::vector<std::uint8_t> request_;  // the first byte of a request whose second has not come yet
  std::vector<std::uint8_t> answers_;  // not yet taken by the channel
  std::optional<std::chrono::nanoseconds> end_;
  int status_ = 0;
};
}  // namespace

int wait_for_child(Machine& machine, ChildLink& child, WallClock& clock, std::chrono::nanoseconds started,
                   const ServeRequest& serve) {
  return Wait(machine, child, clock, serve).run(started);
}

}  // namespace pc
