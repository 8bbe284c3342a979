/*
 * Logs the player's port traffic and follows it far enough to know the selected voice, the
 * selected register and the sample memory address that later writes depend on. Byte and word data
 * writes both end in data_write, so they share one register log. Decoding goes on when `record` is
 * false; the flag stops only the two logs.
 */
#include "tests/player/recording_card.h"

#include <algorithm>
#include <iomanip>

namespace player_test {

// W(0, 0x0A, 4) prints as v0 0A=0004. The caller's stream format is put back afterwards.
std::ostream& operator<<(std::ostream& os, const RegAccess& a) {
  std::ios saved(nullptr);
  saved.copyfmt(os);
  os << "v" << a.voice << (a.read ? " read " : " ") << std::hex << std::uppercase << std::setfill('0') << std::setw(2)
     << int{a.reg};
  if (!a.read) os << "=" << std::setw(4) << a.value;
  os.copyfmt(saved);
  return os;
}

RecordingCard::RecordingCard(pc::Machine& machine, std::uint16_t base) : machine_(machine), base_(base) {
  machine_.bus().claim_range(0x200, 0x180, this);
}

std::uint8_t RecordingCard::in8(std::uint16_t port) {
  if (!record) return 0;
  ports.push_back(PortAccess{machine_.now(), port, 0, false, true});
  if (port == base_ + 0x105) regs.push_back(RegAccess{voice, reg_, 0, true});
  return 0;
}

void RecordingCard::out8(std::uint16_t port, std::uint8_t value) {
  if (record) ports.push_back(PortAccess{machine_.now(), port, value, false, false});
  if (port == base_ + 0x102) {
    voice = value & 31;
  } else if (port == base_ + 0x103) {
    reg_ = value;
  } else if (port == base_ + 0x105) {
    data_write(value);
  } else if (port == base_ + 0x107) {
    // Registers 43h and 44h make a 24-bit address: high 10h with low 0 is 100000h, the first past
    // the array, so it is only counted.
    std::uint32_t address = (std::uint32_t{dram_high_} << 16) | dram_low_;
    if (address >= dram.size()) {
      ++dram_writes_outside;
    } else {
      dram[address] = value;
      dram_written[address] = true;
      highest_dram_address = std::max<std::int64_t>(highest_dram_address, address);
    }
  }
}

bool RecordingCard::out16(std::uint16_t port, std::uint16_t value) {
  if (port != base_ + 0x104) return false;
  if (record) ports.push_back(PortAccess{machine_.now(), port, value, true, false});
  data_write(value);
  return true;
}

void RecordingCard::data_write(std::uint16_t value) {
  if (record) regs.push_back(RegAccess{voice, reg_, value, false});
  if (reg_ == 0x43) dram_low_ = value;
  if (reg_ == 0x44) dram_high_ = static_cast<std::uint8_t>(value);
}

std::vector<RegAccess> RecordingCard::to_voice(int v) const {
  std::vector<RegAccess> out;
  // Registers from 10h up, such as 43h and 44h, are logged under whatever voice was selected, so
  // they are left out here.
  for (const RegAccess& a : regs)
    if (a.voice == v && a.reg < 0x10) out.push_back(a);
  return out;
}

}  // namespace player_test
