#include "player/dos_calls.h"

namespace player {

pc::Regs DosCalls::call(pc::Regs r) {
  r.set_carry(false);
  machine_.interrupt(0x21, r);
  return r;
}

std::optional<std::uint16_t> DosCalls::open(pc::FarPtr name) {
  pc::Regs r = machine_.cpu();
  r.set_ax(0x3D00);
  r.ds = name.segment;
  r.set_dx(name.offset);
  r = call(r);
  if (r.carry()) return std::nullopt;
  return r.ax();
}

std::uint16_t DosCalls::read(std::uint16_t handle, std::uint16_t count, std::uint16_t segment,
                             std::uint16_t offset) {
  pc::Regs r = machine_.cpu();
  r.set_ah(0x3F);
  r.set_bx(handle);
  r.set_cx(count);
  r.ds = segment;
  r.set_dx(offset);
  r = call(r);
  if (r.carry()) return 0;
  return r.ax() < count ? r.ax() : count;
}

bool DosCalls::seek(std::uint16_t handle, std::uint32_t position) {
  pc::Regs r = machine_.cpu();
  r.set_ax(0x4200);
  r.set_bx(handle);
  r.set_cx(static_cast<std::uint16_t>(position >> 16));
  r.set_dx(static_cast<std::uint16_t>(position));
  r = call(r);
  return !r.carry();
}

void DosCalls::close(std::uint16_t handle) {
  pc::Regs r = machine_.cpu();
  r.set_ah(0x3E);
  r.set_bx(handle);
  call(r);
}

std::optional<std::uint16_t> DosCalls::allocate(std::uint16_t paragraphs) {
  pc::Regs r = machine_.cpu();
  r.set_ah(0x48);
  r.set_bx(paragraphs);
  r = call(r);
  if (r.carry()) return std::nullopt;
  return r.ax();
}

void DosCalls::free(std::uint16_t segment) {
  pc::Regs r = machine_.cpu();
  r.set_ah(0x49);
  r.es = segment;
  call(r);
}

}  // namespace player
