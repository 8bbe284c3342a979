/*
 * Turns typed calls into int 21h register requests. Each wrapper works on its own by-value copy of
 * the registers: function() clears carry and loads the function number, the wrapper adds its
 * parameters, and request() raises the interrupt and hands the copy back. The caller's own
 * registers stay as they were, so results must be taken from the returned value.
 */
#include "platform/dos/dos_requests.h"

namespace pc::dos_requests {

namespace {

constexpr std::uint8_t kDos = 0x21;

Regs request(Machine& m, Regs& regs) {
  m.interrupt(kDos, regs);
  return regs;
}

// The registers of a request in AH alone, carry clear.
Regs& function(Regs& regs, std::uint8_t number) {
  regs.set_carry(false);
  regs.set_ah(number);
  return regs;
}

// The registers of a request in AH and AL, carry clear.
Regs& function(Regs& regs, std::uint8_t number, std::uint8_t sub_function) {
  regs.set_carry(false);
  // Number 4Ch with sub-function 03h gives AX = 4C03h; whatever AL held in the caller's registers
  // is overwritten.
  regs.set_ax(static_cast<std::uint16_t>(number << 8 | sub_function));
  return regs;
}

}  // namespace

Regs print(Machine& m, FarPtr text, Regs regs) {
  function(regs, 0x09);
  regs.ds = text.segment;
  regs.set_dx(text.offset);
  return request(m, regs);
}

Regs open(Machine& m, FarPtr name, Regs regs) {
  function(regs, 0x3D, 0x00);
  regs.ds = name.segment;
  regs.set_dx(name.offset);
  return request(m, regs);
}

Regs close(Machine& m, std::uint16_t handle, Regs regs) {
  function(regs, 0x3E);
  regs.set_bx(handle);
  return request(m, regs);
}

Regs read(Machine& m, std::uint16_t handle, std::uint16_t count, FarPtr buffer, Regs regs) {
  function(regs, 0x3F);
  regs.set_bx(handle);
  regs.set_cx(count);
  regs.ds = buffer.segment;
  regs.set_dx(buffer.offset);
  return request(m, regs);
}

Regs seek(Machine& m, std::uint16_t handle, std::uint32_t position, Regs regs) {
  function(regs, 0x42, 0x00);
  regs.set_bx(handle);
  // Position 00012345h is split into CX = 0001h and DX = 2345h; the cast for DX keeps just the low
  // 16 bits.
  regs.set_cx(static_cast<std::uint16_t>(position >> 16));
  regs.set_dx(static_cast<std::uint16_t>(position));
  return request(m, regs);
}

Regs allocate(Machine& m, std::uint16_t paragraphs, Regs regs) {
  function(regs, 0x48);
  regs.set_bx(paragraphs);
  return request(m, regs);
}

Regs free(Machine& m, std::uint16_t segment, Regs regs) {
  function(regs, 0x49);
  regs.es = segment;
  return request(m, regs);
}

Regs resize(Machine& m, std::uint16_t segment, std::uint16_t paragraphs, Regs regs) {
  function(regs, 0x4A);
  regs.es = segment;
  regs.set_bx(paragraphs);
  return request(m, regs);
}

Regs exit(Machine& m, std::uint8_t code, Regs regs) {
  function(regs, 0x4C, code);
  return request(m, regs);
}

}  // namespace pc::dos_requests
