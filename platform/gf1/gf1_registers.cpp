#include <algorithm>
#include <cstdio>

#include "platform/gf1/gf1.h"

namespace pc {

using namespace gf1;

namespace {

// Voice registers are read with bit 7 set (80h-8Fh); the write forms 00h-0Eh
// read the same. Anything else is a global register number.
constexpr bool is_voice_register(std::uint8_t reg) { return (reg & 0x7F) <= reg::kIrqSource; }
constexpr std::uint8_t voice_register(std::uint8_t reg) { return reg & 0x7F; }

}  // namespace

std::uint16_t Gf1::peek_register(std::uint8_t reg) const {
  if (is_voice_register(reg)) {
    const Voice& v = selected_voice();
    switch (voice_register(reg)) {
      case reg::kVoiceControl: return v.control;
      case reg::kFrequency: return v.frequency;
      case reg::kLoopStartHigh: return position_high(v.loop_start);
      case reg::kLoopStartLow: return position_low(v.loop_start);
      case reg::kLoopEndHigh: return position_high(v.loop_end);
      case reg::kLoopEndLow: return position_low(v.loop_end);
      case reg::kRampRate: return v.ramp_rate;
      case reg::kRampStart: return v.ramp_start;
      case reg::kRampEnd: return v.ramp_end;
      case reg::kVolume: return v.volume;
      case reg::kPositionHigh: return position_high(v.position);
      case reg::kPositionLow: return position_low(v.position);
      case reg::kPan: return v.pan;
      case reg::kRampControl: return v.ramp_control;
      case reg::kActiveVoices: return active_voices_ | 0xC0;
      default: return 0xFF;  // 8Fh is served by read_register8
    }
  }
  switch (reg) {
    case reg::kDmaControl:  // bit 6: DMA interrupt pending
      return static_cast<std::uint8_t>((dma_control_ & ~kPendingIrqBit) | (dma_irq_pending_ ? kPendingIrqBit : 0));
    case reg::kDmaAddress: return dma_address_;
    case reg::kDramAddressLow: return dram_low_;
    case reg::kDramAddressHigh: return dram_high_;
    case reg::kTimerControl: return timer_control_;
    case reg::kTimer1Count: return timer1_count_;
    case reg::kTimer2Count: return timer2_count_;
    case reg::kSamplingFrequency: return sampling_frequency_;
    case reg::kSamplingControl:  // bit 6: sampling interrupt pending
      return static_cast<std::uint8_t>((sampling_control_ & ~kPendingIrqBit) |
                                       (sampling_irq_pending_ ? kPendingIrqBit : 0));
    case reg::kJoystickTrim: return joystick_trim_;
    case reg::kReset: return reset_;
    default: return 0xFF;
  }
}

std::uint8_t Gf1::read_register8(std::uint8_t reg) {
  if (is_wide(reg)) return static_cast<std::uint8_t>(peek_register(reg) >> 8);
  if (reg == (reg::kReadFlag | reg::kIrqSource)) return read_irq_source();
  const auto value = static_cast<std::uint8_t>(peek_register(reg));
  switch (reg) {
    case reg::kDmaControl:  // the read clears the DMA interrupt it reports
      dma_irq_pending_ = false;
      break;
    case reg::kSamplingControl:  // likewise the sampling interrupt
      sampling_irq_pending_ = false;
      break;
    default:
      if (!is_voice_register(reg) && (reg < reg::kDmaControl || reg > reg::kReset)) report_unknown(reg, "read");
      break;
  }
  return value;
}

// A write that can change what the card plays from now on first mixes the
// frames before its moment with the state they had. The registers that
// playing changes (control, position) and those that start or stop things
// (ramp control, active voices, reset) always do; the others only when the
// value differs from the one held, and the DMA, timer, sampling and DRAM
// address registers and the ramp's rate and bounds never do.
void Gf1::write_register(std::uint8_t reg, std::uint16_t value) {
  if (register_log_) log_write("", reg <= reg::kRampControl ? voice_select_ & 31 : -1, reg, value, is_wide(reg));
  if (reg <= reg::kRampControl) {
    write_voice_register(selected_voice(), reg, value);
  } else if (reg == reg::kActiveVoices) {
    sync();
    active_voices_ = static_cast<std::uint8_t>(value);
    start_grid(static_cast<std::uint32_t>(std::max(kMinActiveVoices, (value & 0x1F) + 1)));
    update_voices_idle();
  } else if (reg == reg::kDmaAddress) {
    dma_address_ = value;
  } else if (reg == reg::kDramAddressLow) {
    dram_low_ = value;
  } else {
    write_global_register(reg, static_cast<std::uint8_t>(value));
  }
}

void Gf1::write_voice_register(Voice& v, std::uint8_t reg, std::uint16_t value) {
  const auto byte = static_cast<std::uint8_t>(value);
  // Stores `next` into `field`, mixing up to now first if it changes.
  auto update = [this](auto& field, auto next) {
    if (field == next) return;
    sync();
    field = next;
  };
  switch (reg) {
    case reg::kVoiceControl:  // 00h: mode and stop bits; the pending bit stays while interrupts stay enabled
      sync();
      v.control = static_cast<std::uint8_t>((byte & ~control::kIrqPending) |
                                            ((byte & control::kIrqEnable) ? (v.control & control::kIrqPending) : 0));
      update_voices_idle();
      break;
    case reg::kFrequency:  // 01h: increment (bits 15-1) in 1/512 samples
      update(v.frequency, value);
      break;
    case reg::kLoopStartHigh:  // 02h: address bits 19-7
      update(v.loop_start, with_position_high(v.loop_start, value));
      break;
    case reg::kLoopStartLow:  // 03h: address bits 6-0, fraction bits 8-5
      update(v.loop_start, with_position_low(v.loop_start, value & kBoundaryLowMask));
      break;
    case reg::kLoopEndHigh:  // 04h
      update(v.loop_end, with_position_high(v.loop_end, value));
      break;
    case reg::kLoopEndLow:  // 05h
      update(v.loop_end, with_position_low(v.loop_end, value & kBoundaryLowMask));
      break;
    case reg::kRampRate:  // 06h
      v.ramp_rate = byte;
      break;
    case reg::kRampStart:  // 07h: volume bits 15-8 where a decreasing ramp ends
      v.ramp_start = byte;
      break;
    case reg::kRampEnd:  // 08h: volume bits 15-8 where an increasing ramp ends
      v.ramp_end = byte;
      break;
    case reg::kVolume:  // 09h: exponent in bits 15-12, mantissa in 11-4
      if (value != v.volume) {
        sync();
        v.set_volume(value);
      }
      break;
    case reg::kPositionHigh:  // 0Ah: address bits 19-7
      sync();
      v.position = with_position_high(v.position, value);
      break;
    case reg::kPositionLow:  // 0Bh: address bits 6-0 and the whole fraction
      sync();
      v.position = with_position_low(v.position, value);
      break;
    case reg::kPan:  // 0Ch: 0 left, 7 centre, 15 right
      if ((byte & 0x0F) != v.pan) {
        sync();
        v.set_pan(byte);
      }
      break;
    case reg::kRampControl:  // 0Dh
      sync();
      v.ramp_control = static_cast<std::uint8_t>(
          (byte & ~control::kIrqPending) |
          ((byte & control::kIrqEnable) ? (v.ramp_control & control::kIrqPending) : 0));
      if ((v.ramp_control & control::kHalted) == 0) start_ramp(v);
      break;
    default:
      break;
  }
}

// Volume ramps are not run sample by sample: a ramp that a program starts
// completes at once, the volume taking the ramp's target (07h going down, 08h
// going up) and the ramp reporting itself stopped, with its interrupt pending
// if it asked for one.
void Gf1::start_ramp(Voice& v) {
  const std::uint8_t target = (v.ramp_control & control::kDecreasing) ? v.ramp_start : v.ramp_end;
  v.set_volume(static_cast<std::uint16_t>(target << 8));
  v.ramp_control |= control::kStopped;
  if (v.ramp_control & control::kIrqEnable) v.ramp_control |= control::kIrqPending;
}

void Gf1::write_global_register(std::uint8_t reg, std::uint8_t value) {
  switch (reg) {
    case reg::kDmaControl: dma_control_ = value; break;              // 41h (no DMA is run)
    case reg::kDramAddressHigh: dram_high_ = value; break;           // 44h: address bits 19-16
    case reg::kTimerControl: timer_control_ = value; break;          // 45h (timers not run)
    case reg::kTimer1Count: timer1_count_ = value; break;            // 46h
    case reg::kTimer2Count: timer2_count_ = value; break;            // 47h
    case reg::kSamplingFrequency: sampling_frequency_ = value; break;  // 48h
    case reg::kSamplingControl: sampling_control_ = value; break;    // 49h (no sampling)
    case reg::kJoystickTrim: joystick_trim_ = value; break;          // 4Bh
    case reg::kReset:                                                // 4Ch
      sync();
      write_reset(value);
      update_voices_idle();
      break;
    default: report_unknown(reg, "write"); break;
  }
}

// 4Ch: bit 0 runs the chip (0 holds it in reset), bit 1 enables the output
// converter, bit 2 the card's interrupts. Leaving reset clears bits 1 and 2:
// a second write turns them on.
void Gf1::write_reset(std::uint8_t value) {
  const bool was_running = reset_ & reset::kRun;
  if (!(value & reset::kRun)) {
    reset_ = value;
    enter_reset();
  } else if (!was_running) {
    reset_ = static_cast<std::uint8_t>(value & ~(reset::kDacEnable | reset::kIrqEnable));
  } else {
    reset_ = value;
  }
}

// Held in reset: every voice stopped (voice and ramp), silent, centred; 14
// active voices. Sample memory keeps its contents.
void Gf1::enter_reset() {
  for (Voice& v : voices_) {
    v.control = control::kStopped;
    v.ramp_control = control::kStopped;
    v.set_volume(0);
    v.set_pan(kPanCentre);
  }
  dma_irq_pending_ = false;
  sampling_irq_pending_ = false;
  active_voices_ = 0xC0 | (kMinActiveVoices - 1);
  start_grid(kMinActiveVoices);
}

// 8Fh: the lowest voice with a pending wave or ramp interrupt; reading it
// clears what it reports.
std::uint8_t Gf1::read_irq_source() {
  for (int n = 0; n < kVoiceCount; ++n) {
    Voice& v = voices_[static_cast<std::size_t>(n)];
    const bool wave = v.control & control::kIrqPending;
    const bool ramp = v.ramp_control & control::kIrqPending;
    if (!wave && !ramp) continue;
    v.control &= static_cast<std::uint8_t>(~control::kIrqPending);
    v.ramp_control &= static_cast<std::uint8_t>(~control::kIrqPending);
    return static_cast<std::uint8_t>(irq_source::kAlwaysSet | n | (wave ? 0 : irq_source::kNoWave) |
                                     (ramp ? 0 : irq_source::kNoRamp));
  }
  return irq_source::kNothingPending;
}

// Base + 6: what is pending, without clearing it (the source registers do).
std::uint8_t Gf1::irq_status() const {
  std::uint8_t status = dma_irq_pending_ ? irq_status::kDmaTerminalCount : 0;
  for (const Voice& v : voices_) {
    if (v.control & control::kIrqPending) status |= irq_status::kWave;
    if (v.ramp_control & control::kIrqPending) status |= irq_status::kRamp;
  }
  return status;
}

void Gf1::log_write(const char* what, int voice, std::uint8_t reg, std::uint16_t value, bool wide) {
  const Picos t = machine_.now();
  char line[96];
  const auto us = static_cast<unsigned long long>(t / kPicosPerMicro);
  const auto frac = static_cast<unsigned long long>(t % kPicosPerMicro);
  int n = std::snprintf(line, sizeof line, "%llu.%06llu us gf1 %s", us, frac, what);
  if (voice >= 0) n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "voice %d ", voice);
  if (*what == '\0') n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "%02Xh ", reg);
  std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), wide ? ":= %04Xh" : ":= %02Xh", value);
  register_log_(line);
}

void Gf1::report_unknown(std::uint8_t reg, const char* what) {
  if (unknown_reported_.test(reg)) return;
  unknown_reported_.set(reg);
  char line[64];
  std::snprintf(line, sizeof line, "gf1 unknown register %02Xh %s", reg, what);
  machine_.trace(line);
}

}  // namespace pc
