#include "player/gus_driver.h"

#include <algorithm>

#include "platform/gf1/sample_upload.h"

#include "player/conversions.h"
#include "player/tables.h"

namespace player {

void GusDriver::relocate(std::uint16_t base_port) {
  auto move = [base_port](std::uint16_t& port) { port = static_cast<std::uint16_t>(port + base_port - 0x220); };
  move(mix_port_);
  move(irq_status_port_);
  move(voice_select_port_);
  move(register_select_port_);
  move(data16_port_);
  move(data8_port_);
  move(dram_port_);
}

// Here rather than inline in the header: the fuzz target builds this file
// without coverage probes (the player's callers have them).
void GusDriver::set_mix(std::uint8_t value) { machine_.out8(mix_port_, value); }

void GusDriver::select_voice(int voice) { machine_.out8(voice_select_port_, static_cast<std::uint8_t>(voice)); }

void GusDriver::write8(std::uint8_t reg, std::uint8_t value) {
  machine_.out8(register_select_port_, reg);
  machine_.out8(data8_port_, value);
}

void GusDriver::write16(std::uint8_t reg, std::uint16_t value) {
  machine_.out8(register_select_port_, reg);
  machine_.out16(data16_port_, value);
}

void GusDriver::write16_twice(std::uint8_t reg, std::uint16_t value) {
  write16(reg, value);
  delay();
  machine_.out16(data16_port_, value);
}

std::uint8_t GusDriver::read8(std::uint8_t reg) {
  machine_.out8(register_select_port_, reg);
  return machine_.in8(data8_port_);
}

void GusDriver::delay() {
  // Reads that change nothing, with no event due before the last of them
  // ends: one step of the clock for all seven, and an event due at the last
  // runs after it, as it would read by read.
  constexpr pc::Picos kAllReads = kDelayReads * pc::kPortAccessCost;
  if (machine_.bus().read_has_no_effect(kDelayPort) &&
      machine_.now() + kAllReads - pc::kPortAccessCost < machine_.next_event()) {
    machine_.advance(kAllReads);
    return;
  }
  for (int i = 0; i < kDelayReads; ++i) machine_.in8(kDelayPort);
}

void GusDriver::reset() {
  using namespace gus_reg;
  write8(kReset, 0x00);  // hold the synthesiser in reset
  write8(kReset, 0x01);  // release it: converter and card interrupts off
  write8(kDmaControl, 0x00);
  write8(kTimerControl, 0x00);
  write8(kSamplingControl, 0x00);
  write8(kActiveVoices, static_cast<std::uint8_t>((kConfiguredVoices - 1) | 0xC0));  // 44,100 Hz output
  machine_.in8(irq_status_port_);  // clear pending card interrupts
  read8(kDmaControl);
  read8(kSamplingControl);
  read8(kIrqSource);
  for (int voice = 31; voice >= 0; --voice) {
    select_voice(voice);
    write8(kVoiceControl, 0x03);
    write8(kRampControl, 0x03);
  }
  read8(kDmaControl);
  read8(kSamplingControl);
  read8(kIrqSource);
  write8(kReset, 0x07);  // running, converter on, card interrupts on
  for (int voice = 0; voice < kConfiguredVoices; ++voice) {
    select_voice(voice);
    write8(kRampRate, 0x3F);
    write16(kVolume, volume_table[0]);
  }
}

void GusDriver::stop_voices() {
  for (int voice = kConfiguredVoices - 1; voice >= 0; --voice) {
    select_voice(voice);
    write8(gus_reg::kVoiceControl, 0x03);
    write8(gus_reg::kRampControl, 0x03);
  }
}

void GusDriver::set_voice_addresses(std::uint32_t start, std::uint16_t offset, std::uint16_t last,
                                    std::uint16_t loop) {
  using namespace gus_reg;
  write8(kVoiceControl, 0x02);
  write16_twice(kPositionHigh, address_high(start, offset));
  write16_twice(kPositionLow, address_low(start, offset));
  write16_twice(kEndHigh, address_high(start, last));
  write16_twice(kEndLow, address_low(start, last));
  write16_twice(kLoopStartHigh, address_high(start, loop));
  write16_twice(kLoopStartLow, address_low(start, loop));
}

void GusDriver::move_position(std::uint32_t start, std::uint16_t offset) {
  write16(gus_reg::kPositionHigh, address_high(start, offset));
  write16(gus_reg::kPositionLow, address_low(start, offset));
}

void GusDriver::upload_byte(std::uint32_t address, std::uint8_t unsigned_sample) {
  write16(gus_reg::kDramAddressLow, static_cast<std::uint16_t>(address));
  write8(gus_reg::kDramAddressHigh, static_cast<std::uint8_t>(address >> 16));
  machine_.out8(dram_port_, static_cast<std::uint8_t>(unsigned_sample + 0x80));
}

void GusDriver::upload(std::uint32_t address, const std::uint8_t* unsigned_samples, std::uint32_t count) {
  // A card takes the runs only if every port of the upload is its own.
  auto* card = dynamic_cast<pc::gf1::SampleUploadPort*>(machine_.bus().device_at(dram_port_));
  for (std::uint16_t port : {register_select_port_, data16_port_, data8_port_})
    if (machine_.bus().device_at(port) != machine_.bus().device_at(dram_port_)) card = nullptr;
  constexpr pc::Picos kByteCost = pc::gf1::SampleUploadPort::kPortWritesPerByte * pc::kPortAccessCost;
  std::uint32_t done = 0;
  while (done < count) {
    // Bytes whose writes, all but the very last, come before the next event:
    // an event due at the last write runs after it, as it would.
    std::uint32_t n = 0;
    if (card && machine_.next_event() > machine_.now()) {
      const pc::Picos until = machine_.next_event() - machine_.now();
      const pc::Picos room = until > pc::kNever - pc::kPortAccessCost ? pc::kNever : until + pc::kPortAccessCost - 1;
      n = static_cast<std::uint32_t>(std::min<pc::Picos>(room / kByteCost, count - done));
    }
    if (n > 0 && card->upload_run(mix_port_, address + done, unsigned_samples + done, n, 0x80)) {
      machine_.advance(static_cast<pc::Picos>(n) * kByteCost);
      done += n;
      continue;
    }
    upload_byte(address + done, unsigned_samples[done]);
    ++done;
  }
}

}  // namespace player
