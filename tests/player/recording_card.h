// Stands in for the GF1 in the player's tests: records every port access and
// decodes the register protocol into register writes and reads, keeps the
// bytes written to sample memory, and claims port 300h to see the delay reads.
#pragma once
#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/core/machine.h"

namespace player_test {

struct PortAccess {
  pc::Picos time;
  std::uint16_t port;
  std::uint16_t value;
  bool word;
  bool read;
};

struct RegAccess {
  int voice;          // voice selected at the time
  std::uint8_t reg;
  std::uint16_t value;
  bool read = false;
  friend bool operator==(const RegAccess&, const RegAccess&) = default;
};
std::ostream& operator<<(std::ostream& os, const RegAccess& a);

// A register write as tests write it: voice, register, value.
inline RegAccess W(int voice, std::uint8_t reg, std::uint16_t value) { return RegAccess{voice, reg, value, false}; }
inline RegAccess R(int voice, std::uint8_t reg) { return RegAccess{voice, reg, 0, true}; }

class RecordingCard : public pc::IoDevice {
 public:
  explicit RecordingCard(pc::Machine& machine, std::uint16_t base = 0x220);

  std::uint8_t in8(std::uint16_t port) override;
  void out8(std::uint16_t port, std::uint8_t value) override;
  bool out16(std::uint16_t port, std::uint16_t value) override;

  void clear() {
    ports.clear();
    regs.clear();
  }
  // The register accesses of one voice register, or all to one voice.
  std::vector<RegAccess> to_voice(int voice) const;

  std::vector<PortAccess> ports;
  std::vector<RegAccess> regs;
  std::vector<std::uint8_t> dram = std::vector<std::uint8_t>(1u << 20, 0);
  std::vector<bool> dram_written = std::vector<bool>(1u << 20, false);
  int dram_writes_outside = 0;  // addresses past the card's 1 MB
  std::int64_t highest_dram_address = -1;
  int voice = 0;
  bool record = true;  // false: keep no port and register log (long runs)

 private:
  void data_write(std::uint16_t value);
  pc::Machine& machine_;
  std::uint16_t base_;
  std::uint8_t reg_ = 0;
  std::uint16_t dram_low_ = 0;
  std::uint8_t dram_high_ = 0;
};

}  // namespace player_test
