#include <cstdio>

#include "platform/core/machine.h"

namespace pc {

namespace {
constexpr std::uint16_t kBiosSegment = 0xF000;
constexpr std::uint16_t kBiosDataSegment = 0x0040;
constexpr std::uint16_t kTimeOfDayOffset = 0x006C;
constexpr std::uint16_t kMidnightFlagOffset = 0x0070;
constexpr std::uint32_t kTicksPerDay = 0x1800B0;
}  // namespace

void Machine::install_bios_vectors() {
  // Every vector starts at the BIOS's bare IRET; the timer vector at the BIOS's
  // own IRQ0 handler, which keeps the time of day.
  FarPtr iret = register_handler_at(FarPtr{0xFF53, kBiosSegment}, "bios iret", [](Regs&) {});
  for (int n = 0; n < 256; ++n) set_vector(static_cast<std::uint8_t>(n), iret);
  FarPtr timer = register_handler_at(FarPtr{0xFEA5, kBiosSegment}, "bios timer",
                                     [this](Regs& r) { bios_timer_tick(r); });
  set_vector(0x08, timer);
}

void Machine::bios_timer_tick(Regs& /*regs*/) {
  std::uint8_t* p = ram(kBiosDataSegment, kTimeOfDayOffset);
  std::uint32_t ticks = p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
  if (++ticks >= kTicksPerDay) {
    ticks = 0;
    *ram(kBiosDataSegment, kMidnightFlagOffset) = 1;
  }
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(ticks >> (8 * i));
  out8(Pic::kCommandPort, 0x20);
}

FarPtr Machine::register_handler(const std::string& name, InterruptHandler handler) {
  FarPtr at{next_handler_offset_, kBiosSegment};
  next_handler_offset_ = static_cast<std::uint16_t>(next_handler_offset_ + 0x10);
  return register_handler_at(at, name, std::move(handler));
}

FarPtr Machine::register_handler_at(FarPtr at, const std::string& name, InterruptHandler handler) {
  auto [it, fresh] = handlers_.try_emplace(at.packed(), Registered{name, std::move(handler)});
  if (!fresh) {
    char msg[120];
    std::snprintf(msg, sizeof msg, "two handlers registered at %04X:%04X (%s, %s)", at.segment, at.offset,
                  it->second.name.c_str(), name.c_str());
    throw MachineFault(msg);
  }
  return at;
}

std::string Machine::handler_name(FarPtr p) const {
  auto it = handlers_.find(p.packed());
  return it == handlers_.end() ? std::string() : it->second.name;
}

FarPtr Machine::vector(std::uint8_t n) {
  const std::uint8_t* p = memory_.ram(n * 4u);
  return FarPtr{static_cast<std::uint16_t>(p[0] | (p[1] << 8)), static_cast<std::uint16_t>(p[2] | (p[3] << 8))};
}

void Machine::set_vector(std::uint8_t n, FarPtr handler) {
  std::uint8_t* p = memory_.ram(n * 4u);
  p[0] = static_cast<std::uint8_t>(handler.offset);
  p[1] = static_cast<std::uint8_t>(handler.offset >> 8);
  p[2] = static_cast<std::uint8_t>(handler.segment);
  p[3] = static_cast<std::uint8_t>(handler.segment >> 8);
}

// INT and hardware interrupts push FLAGS, CS and IP on the current stack.
void Machine::push_frame(Regs& regs) {
  for (int i = 0; i < 3; ++i) {
    regs.set_sp(static_cast<std::uint16_t>(regs.sp() - 2));
    std::uint16_t word = i == 0 ? regs.flags : 0;
    std::uint8_t* p = ram(regs.ss, regs.sp());
    p[0] = static_cast<std::uint8_t>(word);
    p[1] = static_cast<std::uint8_t>(word >> 8);
  }
}

void Machine::pop_frame(Regs& regs) { regs.set_sp(static_cast<std::uint16_t>(regs.sp() + 6)); }

const InterruptHandler& Machine::handler_for(std::uint8_t n, const char* what) {
  FarPtr target = vector(n);
  auto it = handlers_.find(target.packed());
  if (it == handlers_.end()) {
    char msg[120];
    std::snprintf(msg, sizeof msg, "%s %02Xh jumps to %04X:%04X, where no code is", what, n, target.segment,
                  target.offset);
    throw MachineFault(msg);
  }
  return it->second.handler;
}

// Enters a handler as the CPU does: a frame on the main flow's stack and the
// interrupt flag clear until IRET, which restores both.
void Machine::enter_handler(const InterruptHandler& handler, Regs& regs, bool hardware) {
  bool saved_flag = interrupt_flag_;
  push_frame(cpu_);
  interrupt_flag_ = false;
  if (hardware) ++hardware_depth_;
  struct Restore {
    Machine& m;
    bool flag;
    bool hardware;
    ~Restore() {
      if (hardware) --m.hardware_depth_;
      m.pop_frame(m.cpu_);
      m.interrupt_flag_ = flag;
    }
  } restore{*this, saved_flag, hardware};
  handler(regs);
}

void Machine::interrupt(std::uint8_t n, Regs& regs) {
  for (auto& observer : interrupt_observers_) observer(n, regs);
  // Registrations are never removed and the map's elements stay where they
  // are as it grows, so the handler runs in place even if it registers others.
  enter_handler(handler_for(n, "int"), regs, false);
  // IRET restores the flag; a request latched while the handler ran with it
  // clear is taken right after, not at the next device event.
  deliver_interrupts();
}

void Machine::sti() {
  interrupt_flag_ = true;
  deliver_interrupts();
}

void Machine::hardware_interrupt(std::uint8_t vector_number) {
  // The handler saves and restores what it changes: it works on a scratch copy.
  Regs scratch = cpu_;
  enter_handler(handler_for(vector_number, "interrupt vector"), scratch, true);
}

void Machine::deliver_interrupts() {
  while (interrupt_flag_) {
    int irq = pic_.deliverable();
    if (irq < 0) return;
    hardware_interrupt(pic_.acknowledge(irq));
  }
}

}  // namespace pc
