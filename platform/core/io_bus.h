#pragma once
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/time.h"

namespace pc {

// A device on the I/O bus. A device claims its ports in one install function.
class IoDevice {
 public:
  virtual ~IoDevice() = default;
  virtual std::uint8_t in8(std::uint16_t port) = 0;
  virtual void out8(std::uint16_t port, std::uint8_t value) = 0;
  // A port that takes a 16-bit OUT as one word write answers true; otherwise the
  // bus splits the word into the low byte to the port and the high byte to port + 1.
  virtual bool out16(std::uint16_t /*port*/, std::uint16_t /*value*/) { return false; }
  // True if an IN from `port` changes nothing in the device, so that a read
  // whose value is thrown away (a delay) may be left out and only its time
  // spent. A device that latches, clears or catches up on a read answers false.
  virtual bool read_has_no_effect(std::uint16_t /*port*/) const { return false; }
  // For polling waits: the earliest moment at or after `from` at which
  // (in8(port) & mask) == value will hold if nothing is written meanwhile, or
  // kNever if it never will (or the device cannot say).
  virtual Picos when_port_matches(std::uint16_t /*port*/, std::uint8_t /*mask*/, std::uint8_t /*value*/,
                                  Picos /*from*/) {
    return kNever;
  }
};

// Routes port accesses to the claiming device. Unclaimed reads return FFh and
// unclaimed writes go nowhere. Timing is the machine's business, not the bus's.
class IoBus {
 public:
  IoBus() { devices_.fill(nullptr); }

  void claim(std::uint16_t port, IoDevice* device) { claim_range(port, 1, device); }
  void claim_range(std::uint16_t first, std::uint16_t count, IoDevice* device) {
    for (std::uint32_t p = first; p < std::uint32_t{first} + count; ++p) devices_[p & 0xFFFF] = device;
    claims_.emplace_back(first, count);
  }
  // Every port unclaimed, as on a new bus. Only the ports claimed since the
  // bus was new are written: the table is 512 KB, the claims a few hundred
  // ports (a machine reset once per fuzz input).
  void reset() {
    for (const auto& [first, count] : claims_)
      for (std::uint32_t p = first; p < std::uint32_t{first} + count; ++p) devices_[p & 0xFFFF] = nullptr;
    claims_.clear();
  }
  IoDevice* device_at(std::uint16_t port) const { return devices_[port]; }
  // An unclaimed port reads FFh and changes nothing.
  bool read_has_no_effect(std::uint16_t port) const {
    const IoDevice* d = devices_[port];
    return !d || d->read_has_no_effect(port);
  }

  std::uint8_t in8(std::uint16_t port) {
    IoDevice* d = devices_[port];
    return d ? d->in8(port) : 0xFF;
  }
  void out8(std::uint16_t port, std::uint8_t value) {
    if (IoDevice* d = devices_[port]) d->out8(port, value);
  }
  std::uint16_t in16(std::uint16_t port) {
    std::uint8_t lo = in8(port);
    std::uint8_t hi = in8(static_cast<std::uint16_t>(port + 1));
    return static_cast<std::uint16_t>(lo | (hi << 8));
  }
  void out16(std::uint16_t port, std::uint16_t value) {
    IoDevice* d = devices_[port];
    if (d && d->out16(port, value)) return;
    out8(port, static_cast<std::uint8_t>(value));
    out8(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
  }

 private:
  std::array<IoDevice*, 65536> devices_;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> claims_;  // first port and count of each claim
};

}  // namespace pc
