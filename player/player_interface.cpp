// The player's entries, the interrupt ownership they hand over and back, and
// the volume-control interrupt.
#include <algorithm>

#include "player/data_layout.h"
#include "player/player.h"
#include "player/tables.h"

namespace player {

namespace {
constexpr std::uint8_t kTimerVector = 0x08;
constexpr std::uint8_t kVolumeVector = 0xF0;
constexpr std::uint16_t kPitControl = 0x43;
constexpr std::uint16_t kPitChannel0 = 0x40;
constexpr std::uint8_t kMixLineOut = 1;     // line input off, line output on
constexpr std::uint8_t kMixAllOff = 3;      // line input and output off
}  // namespace

Player::Player(pc::Machine& machine) : machine_(machine), gus_(machine), dos_(machine) {
  timer_handler_ = machine_.register_handler("timer_interrupt", [this](pc::Regs&) { timer_interrupt(); });
  volume_handler_ = machine_.register_handler("volume_control_interrupt",
                                              [this](pc::Regs& r) { volume_control_interrupt(r); });
}

Player::Player(pc::Machine& machine, std::uint16_t data_segment) : Player(machine) {
  data_segment_ = data_segment;
  has_data_segment_ = true;
}

Player::~Player() {
  if (machine_.vector(kTimerVector) == timer_handler_)
    machine_.set_vector(kTimerVector, pc::FarPtr::from_packed(saved_timer_vector_));
  if (machine_.vector(kVolumeVector) == volume_handler_)
    machine_.set_vector(kVolumeVector, pc::FarPtr::from_packed(saved_volume_vector_));
}

bool Player::ensure_data_segment() {
  if (has_data_segment_ || asked_for_data_segment_) return has_data_segment_;
  asked_for_data_segment_ = true;
  if (auto segment = dos_.allocate(layout::kDataParagraphs)) {
    data_segment_ = *segment;
    has_data_segment_ = true;
    std::fill_n(data(0), layout::kDataBytes, std::uint8_t{0});
  }
  return has_data_segment_;
}

void Player::player_init(std::uint16_t base_port) {
  ensure_data_segment();
  gus_.relocate(base_port);
  gus_.reset();
  // What the routine leaves in the caller's registers: its data segment in DS,
  // its last port and value in DX and AX, its voice loop's end in CX.
  pc::Regs& cpu = machine_.cpu();
  cpu.ds = data_segment_;
  cpu.set_dx(static_cast<std::uint16_t>(base_port + 0x105));
  cpu.set_ax(volume_table[0]);
  cpu.set_cx(0);
}

void Player::player_load(pc::FarPtr module_name) {
  if (ensure_data_segment()) {
    if (auto handle = dos_.open(module_name)) {
      load_s3m(*handle);
      dos_.close(*handle);
    }
  }
  pc::Regs& cpu = machine_.cpu();
  cpu.ds = data_segment_;
  cpu.es = has_pattern_segment_ ? pattern_segment_ : data_segment_;
}

void Player::player_start() {
  song_.current_row = 64;
  song_.current_order = 0;
  saved_timer_vector_ = machine_.vector(kTimerVector).packed();
  saved_volume_vector_ = machine_.vector(kVolumeVector).packed();
  machine_.set_vector(kTimerVector, timer_handler_);
  machine_.set_vector(kVolumeVector, volume_handler_);
  // Four times the same programming: channel 0, low then high byte, rate
  // generator, divisor 2E97h (11927: 100.04 interrupts per second). The short
  // jumps between the writes cost no emulated time.
  for (int i = 0; i < 4; ++i) {
    machine_.out8(kPitControl, 0x34);
    machine_.out8(kPitChannel0, 0x97);
    machine_.out8(kPitChannel0, 0x2E);
  }
  song_.tick_accumulator = 0;
  gus_.set_mix(kMixLineOut);
}

void Player::player_stop() {
  machine_.cli();
  gus_.set_mix(kMixAllOff);
  machine_.out8(kPitControl, 0x34);  // divisor 65536: the standard 18.2 Hz
  machine_.out8(kPitChannel0, 0x00);
  machine_.out8(kPitChannel0, 0x00);
  machine_.set_vector(kTimerVector, pc::FarPtr::from_packed(saved_timer_vector_));
  machine_.set_vector(kVolumeVector, pc::FarPtr::from_packed(saved_volume_vector_));
  machine_.sti();
  gus_.stop_voices();
}

void Player::player_add_master_volume(std::int16_t delta) {
  // Clamped before the one store, so the timer interrupt never sees a value
  // below 1; the sum saturates instead of wrapping past 32767.
  std::int32_t sum = std::int32_t{master_volume_} + delta;
  master_volume_ = static_cast<std::int16_t>(std::clamp<std::int32_t>(sum, 1, 0x7FFF));
}

void Player::volume_control_interrupt(pc::Regs& regs) {
  switch (regs.al()) {
    case 's':
      master_volume_ = regs.ah();
      regs.set_ax(regs.ah());
      break;
    case '-':
      master_volume_ = static_cast<std::int16_t>(std::max(master_volume_ - 1, 0));
      break;
    default:
      master_volume_ = static_cast<std::int16_t>(std::min(master_volume_ + 1, 64));
      break;
  }
}

void Player::jump_to_order(std::uint16_t order) {
  song_.current_order = order;
  song_.current_row = 64;
}

}  // namespace player
