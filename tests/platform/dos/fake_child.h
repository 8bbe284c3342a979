// A wall clock and a child program that tests drive: the clock moves only when
// the wait for the child blocks, or as the machine runs when it is given a
// cost per emulated second (a machine slower or faster than real time); the
// child sends what the test scripts at the wall times it names and ends when
// the test says so.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/machine.h"
#include "platform/dos/child_link.h"

namespace pc::testing {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

class FakeClock : public WallClock {
 public:
  // `wall_per_emulated_second`: wall time one second of the machine's run
  // costs; zero for a machine infinitely faster than real time.
  explicit FakeClock(const Machine& machine, nanoseconds wall_per_emulated_second = nanoseconds{0})
      : machine_(machine), cost_(wall_per_emulated_second), seen_(machine.now()) {}

  nanoseconds now() override {
    follow_machine();
    return wall_;
  }
  // Time passes while nothing runs (the wait blocks).
  void pass(nanoseconds d) {
    follow_machine();
    wall_ += d;
  }
  void set_cost(nanoseconds wall_per_emulated_second) {
    follow_machine();
    cost_ = wall_per_emulated_second;
  }

 private:
  void follow_machine() {
    Picos ran = machine_.now() - seen_;
    seen_ = machine_.now();
    // Exact for costs in whole microseconds per emulated second.
    wall_ += nanoseconds{static_cast<nanoseconds::rep>(ran / 1000 * static_cast<Picos>(cost_.count() / 1000) / 1'000'000)};
  }

  const Machine& machine_;
  nanoseconds cost_;
  Picos seen_;
  nanoseconds wall_{0};
};

class FakeChild : public ChildLink {
 public:
  explicit FakeChild(FakeClock& clock) : clock_(clock) {}

  // The child sends `bytes` at wall time `when` (in the order scripted).
  void send_at(nanoseconds when, std::string bytes) { script_.push_back({when, std::move(bytes)}); }
  // The child ends with `status` at wall time `when`, or at once.
  void end_at(nanoseconds when, int status = 0) { end_ = {when, status}; }
  void end_now(int status = 0) { end_at(clock_.now(), status); }
  // How many more answer bytes the channel takes before the child reads again
  // (unlimited unless set).
  void set_room(std::optional<std::size_t> bytes) { room_ = bytes; }

  struct Answer {
    std::uint16_t ax;
    nanoseconds when;  // wall time its second byte was taken
  };
  const std::vector<Answer>& answers() const { return answers_; }
  // Wall times at which the wait blocked.
  const std::vector<nanoseconds>& waits() const { return waits_; }
  std::size_t received() const { return received_; }

  std::size_t receive(std::uint8_t* out, std::size_t room) override {
    std::size_t n = 0;
    const nanoseconds now = clock_.now();
    while (n < room && !script_.empty() && script_.front().when <= now) {
      std::string& bytes = script_.front().bytes;
      std::size_t take = std::min(room - n, bytes.size());
      std::copy_n(bytes.begin(), take, out + n);
      n += take;
      bytes.erase(0, take);
      if (bytes.empty()) script_.pop_front();
    }
    received_ += n;
    return n;
  }

  std::size_t send(const std::uint8_t* bytes, std::size_t count) override {
    std::size_t take = room_ ? std::min(*room_, count) : count;
    if (room_) *room_ -= take;
    for (std::size_t i = 0; i < take; ++i) {
      partial_.push_back(bytes[i]);
      if (partial_.size() == 2) {
        answers_.push_back({static_cast<std::uint16_t>(partial_[0] | (partial_[1] << 8)), clock_.now()});
        partial_.clear();
      }
    }
    return take;
  }

  std::optional<int> ended() override {
    if (end_ && end_->first <= clock_.now()) return end_->second;
    return std::nullopt;
  }

  void wait(nanoseconds timeout, bool for_requests, bool) override {
    const nanoseconds now = clock_.now();
    waits_.push_back(now);
    nanoseconds until = now + timeout;
    if (for_requests && !script_.empty()) until = std::min(until, std::max(now, script_.front().when));
    if (end_) until = std::min(until, std::max(now, end_->first));
    clock_.pass(until - now);
  }

 private:
  struct Scripted {
    nanoseconds when;
    std::string bytes;
  };
  FakeClock& clock_;
  std::deque<Scripted> script_;
  std::optional<std::pair<nanoseconds, int>> end_;
  std::optional<std::size_t> room_;
  std::vector<std::uint8_t> partial_;
  std::vector<Answer> answers_;
  std::vector<nanoseconds> waits_;
  std::size_t received_ = 0;
};

// Hands DOS a link to a FakeChild that the test keeps.
class BorrowedChild : public ChildLink {
 public:
  explicit BorrowedChild(ChildLink& child) : child_(child) {}
  std::size_t receive(std::uint8_t* out, std::size_t room) override { return child_.receive(out, room); }
  std::size_t send(const std::uint8_t* bytes, std::size_t count) override { return child_.send(bytes, count); }
  std::optional<int> ended() override { return child_.ended(); }
  void wait(nanoseconds timeout, bool for_requests, bool for_answers) override {
    child_.wait(timeout, for_requests, for_answers);
  }

 private:
  ChildLink& child_;
};

// A starter for Dos::set_child_starter that runs `child` whatever the file.
inline ChildStarter start_fake(ChildLink& child) {
  return [&child](int, const std::string&, const std::filesystem::path&,
                  const std::vector<std::string>&) {
    return ChildStart{std::make_unique<BorrowedChild>(child), 0, std::string()};
  };
}

}  // namespace pc::testing
