/*
 * Answers interrupt 21h for the tests from files held in memory. The constructor points the vector
 * at a handler that calls dispatch, which logs the call, clears carry and acts on AH: open, close,
 * read, seek, allocate or free. A failure sets carry and puts the error code in AX. Allocations
 * fill the block list against which each later read's destination is checked, so a buffer must
 * come from function 48h before it is read into.
 */
#include "tests/player/fake_dos.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace player_test {

// The handler captures this, so the object must stay in place for as long as the machine may raise
// interrupt 21h.
FakeDos::FakeDos(pc::Machine& machine, std::uint16_t first_segment, std::uint16_t end_segment)
    : machine_(machine), next_segment_(first_segment), end_segment_(end_segment) {
  pc::FarPtr entry = machine_.register_handler("fake dos", [this](pc::Regs& r) { dispatch(r); });
  machine_.set_vector(0x21, entry);
}

// The whole range must lie in one block that is not freed. Ends are exclusive: 10h paragraphs at
// segment 2000h cover 20000h up to, but not including, 20100h. An empty range passes anywhere.
bool FakeDos::inside_a_block(std::uint32_t first, std::uint32_t count) const {
  for (const Block& b : blocks) {
    std::uint32_t lo = std::uint32_t{b.segment} * 16, hi = lo + std::uint32_t{b.paragraphs} * 16;
    if (!b.freed && first >= lo && first + count <= hi) return true;
  }
  return count == 0;
}

void FakeDos::dispatch(pc::Regs& r) {
  // Logged before any register is changed, so the entry shows the arguments as the caller passed
  // them, for failing calls too.
  calls.push_back(Call{r.ah(), r.al(), r.bx(), r.cx(), r.dx(), r.ds, r.es});
  auto fail = [&r](std::uint16_t code) {
    r.set_ax(code);
    r.set_carry(true);
  };
  r.set_carry(false);
  switch (r.ah()) {
    case 0x3D: {
      std::string name;
      for (std::uint16_t i = 0; i < 128; ++i) {
        char c = static_cast<char>(machine_.read8(r.ds, static_cast<std::uint16_t>(r.dx() + i)));
        if (!c) break;
        name += c;
      }
      std::span<const std::uint8_t> bytes;
      bool found = false;
      if (auto view = views_.find(name); view != views_.end()) bytes = view->second, found = true;
      // Looked up second, so a stored file wins over a view of the same name.
      if (auto file = files_.find(name); file != files_.end()) bytes = file->second, found = true;
      if (!found) return fail(2);
      open_[next_handle_] = Open{bytes, 0};
      r.set_ax(next_handle_++);
      return;
    }
    case 0x3E:
      if (!open_.erase(r.bx())) fail(6);
      return;
    case 0x3F: {
      auto it = open_.find(r.bx());
      if (it == open_.end()) return fail(6);
      Open& f = it->second;
      std::uint32_t size = static_cast<std::uint32_t>(f.bytes.size());
      // A seek may have gone past the end; the test for that keeps the unsigned subtraction from
      // wrapping and gives a read of 0 bytes.
      std::uint32_t n = f.position >= size ? 0 : std::min<std::uint32_t>(r.cx(), size - f.position);
      // The budget is shared by all files and stops at 0, so it never turns into the negative
      // value that means no limit. With 100 left, two reads of 96 return 96 and then 4.
      if (bytes_left_to_serve >= 0) {
        n = static_cast<std::uint32_t>(std::min<std::int64_t>(n, bytes_left_to_serve));
        bytes_left_to_serve -= n;
      }
      std::uint32_t to = pc::linear(r.ds, r.dx());
      // Checks the count asked for, not the bytes delivered, so a buffer that is too small is
      // reported even when the file ends early.
      if (!inside_a_block(to, r.cx())) {
        char msg[96];
        std::snprintf(msg, sizeof msg, "read of %u bytes to %04X:%04X", r.cx(), r.ds, r.dx());
        violations.push_back(msg);
      }
      // The byte loop keeps the 16-bit offset wrap: 20h bytes to offset FFF0h put the last 10h at
      // offset 0.
      if (n > 0 && std::uint32_t{r.dx()} + n <= 0x10000 && to + n <= pc::Memory::kVideoFirst) {
        std::memcpy(machine_.ram(r.ds, r.dx()), f.bytes.data() + f.position, n);  // plain RAM, no offset wrap
      } else {
        for (std::uint32_t i = 0; i < n; ++i)
          machine_.write8(r.ds, static_cast<std::uint16_t>(r.dx() + i), f.bytes[f.position + i]);
      }
      f.position += n;
      r.set_ax(static_cast<std::uint16_t>(n));
      return;
    }
    case 0x42: {
      auto it = open_.find(r.bx());
      if (it == open_.end()) return fail(6);
      if (seeks_++ == fail_seek_number) return fail(25);
      it->second.position = (std::uint32_t{r.cx()} << 16) | r.dx();
      // AX must take the low word before DX is overwritten with the high word.
      r.set_ax(r.dx());
      r.set_dx(r.cx());
      return;
    }
    case 0x48: {
      if (allocations_++ == fail_allocation_number || std::uint32_t{next_segment_} + r.bx() > end_segment_) {
        r.set_bx(static_cast<std::uint16_t>(end_segment_ - next_segment_));
        return fail(8);
      }
      blocks.push_back(Block{next_segment_, r.bx()});
      r.set_ax(next_segment_);
      // The extra paragraph keeps blocks apart, so a read running past one block cannot land in
      // the next: 10h paragraphs at 2000h are followed by a block at 2011h.
      next_segment_ = static_cast<std::uint16_t>(next_segment_ + r.bx() + 1);
      return;
    }
    case 0x49:
      for (Block& b : blocks)
        if (b.segment == r.es && !b.freed) {
          // The entry stays in the list, marked, so tests can still look at it; freeing the same
          // segment again fails with 9.
          b.freed = true;
          return;
        }
      return fail(9);
    default:
      return fail(1);
  }
}

}  // namespace player_test
