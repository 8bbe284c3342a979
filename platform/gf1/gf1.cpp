#include "platform/gf1/gf1.h"

#include <algorithm>

namespace pc {

using namespace gf1;

Gf1::Gf1(Machine& machine, std::uint16_t base) : machine_(machine), base_(base) {
  // Every port of the card, in one place: mix control and IRQ status in the
  // low block, the synthesiser's select, data and DRAM ports in the high one.
  machine_.bus().claim_range(base_, 0x10, this);
  machine_.bus().claim_range(static_cast<std::uint16_t>(base_ + 0x100), 0x10, this);
  // Power-on: the chip is held in reset with output off; output samples run
  // from this moment at the 14-voice rate.
  enter_reset();
  update_voices_idle();
  grid_ = OutputGrid(machine_.now(), kMinActiveVoices);
  next_frame_time_ = grid_.time_of(0);
}

bool Gf1::output_audible() const {
  return (reset_ & reset::kRun) && (reset_ & reset::kDacEnable) && !(mix_control_ & mix::kLineOutOff);
}

void Gf1::catch_up() {
  mix_to(machine_.now());
  flush();
}

// Mixes every frame whose moment lies before t.
void Gf1::mix_to(Picos t) {
  if (t <= next_frame_time_) return;
  std::uint64_t n = grid_.count_before(t) - grid_frames_;
  const bool running = reset_ & reset::kRun;
  const bool audible = output_audible();
  while (n > 0) {
    const std::size_t m = static_cast<std::size_t>(std::min<std::uint64_t>(n, VoiceMixer::kBlockFrames));
    // Straight into the frames waiting for the sink; without a sink into a scratch block.
    std::int16_t* out = sink_ ? pending_.data() + 2 * pending_frames_ : block_.data();
    if (running) {
      mixer_.mix(memory_, voices_.data(), active_voices(), out, m, audible);
    } else {
      std::fill_n(out, 2 * m, std::int16_t{0});
    }
    if (sink_) pending_frames_ += m;
    grid_frames_ += m;
    n -= m;
    if (pending_frames_ >= kChunkFrames) flush();
  }
  next_frame_time_ = grid_.time_of(grid_frames_);
  if (running) update_voices_idle();  // a one-shot voice may have reached its end
}

void Gf1::update_voices_idle() {
  voices_idle_ = true;
  if (!(reset_ & reset::kRun)) return;
  const int count = active_voices();
  for (int i = 0; i < count; ++i) {
    if (voices_[static_cast<std::size_t>(i)].running()) {
      voices_idle_ = false;
      return;
    }
  }
}

void Gf1::flush() {
  if (sink_ && pending_frames_ > 0) sink_->on_samples(pending_.data(), pending_frames_, grid_.rate_hz());
  pending_frames_ = 0;
}

// A new voice count: what was mixed at the old rate goes out first, then the
// new grid starts where the old one's next sample would have been.
void Gf1::start_grid(std::uint32_t voices) {
  if (voices == grid_.voices()) return;
  flush();
  frames_before_grid_ += grid_frames_;
  grid_frames_ = 0;
  grid_ = OutputGrid(next_frame_time_, voices);
  next_frame_time_ = grid_.time_of(0);
}

std::uint8_t Gf1::in8(std::uint16_t port) {
  const std::uint8_t reg = register_select_;
  switch (static_cast<std::uint16_t>(port - base_)) {
    case port::kVoiceSelect:
    case port::kRegisterSelect:
      break;  // latches: nothing that playing changes
    default:
      sync();  // positions, control bits and pending interrupts as of now
      break;
  }
  switch (static_cast<std::uint16_t>(port - base_)) {
    case port::kIrqStatus:
      return irq_status();
    case port::kVoiceSelect:
      return voice_select_;
    case port::kRegisterSelect:
      return register_select_;
    case port::kData16:  // low byte of a 16-bit register
      return is_wide(reg) ? static_cast<std::uint8_t>(peek_register(reg)) : 0xFF;
    case port::kData8:
      return read_register8(reg);
    case port::kDram:
      return memory_.read(dram_address());
    default:  // mix control is write-only; the rest are not the synthesiser's
      return 0xFF;
  }
}

void Gf1::out8(std::uint16_t port, std::uint8_t value) {
  // The select ports first: half of a driver's writes, and they change nothing audible.
  const auto offset = static_cast<std::uint16_t>(port - base_);
  if (offset == port::kRegisterSelect) {
    register_select_ = value;
  } else if (offset == port::kVoiceSelect) {
    voice_select_ = value;
  } else {
    write_port(offset, value);
  }
}

void Gf1::write_port(std::uint16_t offset, std::uint8_t value) {
  const std::uint8_t reg = register_select_;
  switch (offset) {
    case port::kMixControl:
      if (register_log_) log_write("mix control ", -1, 0, value, false);
      sync();
      mix_control_ = value;
      break;
    case port::kData16:  // low byte of a 16-bit register; an 8-bit register only latches it
      if (is_wide(reg)) write_register(reg, static_cast<std::uint16_t>((peek_register(reg) & 0xFF00) | value));
      break;
    case port::kData8:
      if (is_wide(reg)) {
        write_register(reg, static_cast<std::uint16_t>((peek_register(reg) & 0x00FF) | (value << 8)));
      } else {
        write_register(reg, value);
      }
      break;
    case port::kDram:
      if (!voices_idle_) sync();  // a playing voice may read the byte before and after
      memory_.write(dram_address(), value);
      break;
    default:
      break;
  }
}

bool Gf1::out16(std::uint16_t port, std::uint16_t value) {
  if (port != base_ + port::kData16) return false;
  const std::uint8_t reg = register_select_;
  // One word write; an 8-bit register takes the byte that lands on +105h.
  write_register(reg, is_wide(reg) ? value : static_cast<std::uint16_t>(value >> 8));
  return true;
}

bool Gf1::upload_run(std::uint16_t base, std::uint32_t address, const std::uint8_t* bytes, std::size_t count,
                     std::uint8_t add) {
  if (base != base_ || register_log_ || !voices_idle_) return false;
  if (count == 0) return true;
  for (std::size_t i = 0; i < count; ++i) 
    memory_.write(address + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(bytes[i] + add));
  const std::uint32_t last = address + static_cast<std::uint32_t>(count - 1);
  register_select_ = reg::kDramAddressHigh;
  dram_low_ = static_cast<std::uint16_t>(last);
  dram_high_ = static_cast<std::uint8_t>(last >> 16);
  return true;
}

}  // namespace pc
