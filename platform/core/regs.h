/*
 * Keeps the general registers at full 32-bit width and offers their 16-bit and 8-bit names as
 * accessors computed from them, so ax, al and ah cannot disagree with eax. Segment registers and
 * flags are plain 16-bit fields.
 */
#pragma once
#include <cstdint>

namespace pc {

// A real-mode register block: what a software interrupt takes and returns, and
// the main flow's own registers (its stack in particular).
struct Regs {
  std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
  std::uint32_t esi = 0, edi = 0, ebp = 0, esp = 0;
  std::uint16_t cs = 0, ds = 0, es = 0, fs = 0, gs = 0, ss = 0;
  std::uint16_t flags = 0x0202;  // interrupt flag set, bit 1 always 1

  static constexpr std::uint16_t kCarry = 0x0001;
  static constexpr std::uint16_t kZero = 0x0040;
  static constexpr std::uint16_t kInterrupt = 0x0200;

// A 16-bit write keeps the upper half: with eax = 12345678h, set_ax(0) leaves 12340000h.
#define PC_REG16(name, full)                                                        \
  std::uint16_t name() const { return static_cast<std::uint16_t>(full); }           \
  void set_##name(std::uint16_t v) { full = (full & 0xFFFF0000u) | v; }
// Each setter replaces its own byte alone: with eax = 12345678h, set_ah(ABh) gives 1234AB78h.
#define PC_REG8(lo, hi, full)                                                       \
  std::uint8_t lo() const { return static_cast<std::uint8_t>(full); }               \
  std::uint8_t hi() const { return static_cast<std::uint8_t>(full >> 8); }          \
  void set_##lo(std::uint8_t v) { full = (full & 0xFFFFFF00u) | v; }                \
  void set_##hi(std::uint8_t v) { full = (full & 0xFFFF00FFu) | (std::uint32_t{v} << 8); }

  PC_REG16(ax, eax)
  PC_REG16(bx, ebx)
  PC_REG16(cx, ecx)
  PC_REG16(dx, edx)
  PC_REG16(si, esi)
  PC_REG16(di, edi)
  PC_REG16(bp, ebp)
  PC_REG16(sp, esp)
  PC_REG8(al, ah, eax)
  PC_REG8(bl, bh, ebx)
  PC_REG8(cl, ch, ecx)
  PC_REG8(dl, dh, edx)
#undef PC_REG16
#undef PC_REG8

  bool carry() const { return flags & kCarry; }
  // Touches bit 0 only, so the interrupt flag survives: 0202h becomes 0203h and back.
  void set_carry(bool c) { flags = c ? (flags | kCarry) : (flags & ~kCarry); }
};

}  // namespace pc
