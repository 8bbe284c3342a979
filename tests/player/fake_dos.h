// A small DOS (interrupt 21h) for the player's tests: files held in memory,
// a bump allocator, a log of every call, injected failures, and a check that
// every read lands inside a block it handed out.
#pragma once
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/core/machine.h"

namespace player_test {

class FakeDos {
 public:
  struct Call {
    std::uint8_t ah, al;
    std::uint16_t bx, cx, dx, ds, es;
  };
  struct Block {
    std::uint16_t segment, paragraphs;
    bool freed = false;
  };

  explicit FakeDos(pc::Machine& machine, std::uint16_t first_segment = 0x2000, std::uint16_t end_segment = 0x9000);

  void add_file(const std::string& name, std::vector<std::uint8_t> bytes) { files_[name] = std::move(bytes); }
  // A file served from the caller's bytes (not copied), which must stay as
  // they are for as long as the fake DOS may open or read it.
  void add_file_view(const std::string& name, std::span<const std::uint8_t> bytes) { views_[name] = bytes; }

  // Failure injection.
  int fail_allocation_number = -1;  // the n-th allocation (0-based) fails
  int fail_seek_number = -1;        // the n-th seek fails
  std::int64_t bytes_left_to_serve = -1;  // reads come up short once this many bytes were served

  std::vector<Call> calls;
  std::vector<Block> blocks;
  std::vector<std::string> violations;  // reads outside every block handed out
  int open_handles() const { return static_cast<int>(open_.size()); }

 private:
  void dispatch(pc::Regs& r);
  bool inside_a_block(std::uint32_t first, std::uint32_t count) const;

  pc::Machine& machine_;
  std::map<std::string, std::vector<std::uint8_t>> files_;
  std::map<std::string, std::span<const std::uint8_t>> views_;
  struct Open {
    std::span<const std::uint8_t> bytes;
    std::uint32_t position;
  };
  std::map<std::uint16_t, Open> open_;
  std::uint16_t next_handle_ = 5;
  std::uint16_t next_segment_;
  std::uint16_t end_segment_;
  int allocations_ = 0;
  int seeks_ = 0;
};

}  // namespace player_test
