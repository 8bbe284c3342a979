/*
 * Sets video modes and the border colour through BIOS and VGA ports. A tweaked mode reprograms
 * timing and memory layout on top of a mode already set, then clears video memory.
 */
#include "frame/vga/modes.h"

#include "frame/vga/ports.h"

namespace frame::vga {

void set_bios_mode(pc::Machine& m, std::uint8_t mode) {
  pc::Regs r;
  r.set_ah(0x00);
  r.set_al(mode);
  m.interrupt(0x10, r);
}

void set_tweaked_mode(pc::Machine& m, const TweakedModeCopy& copy) {
  if (copy.sets_bios_mode) set_bios_mode(m, 0x13);
  m.out16(port::kSequencer, port::pair(port::kSeqMemoryMode, 0x06));
  // The sequencer is held in reset while the clock select changes, then released.
  m.out16(port::kSequencer, port::pair(port::kSeqReset, 0x01));
  m.out8(port::kMiscOutput, copy.misc_output);
  m.out16(port::kSequencer, port::pair(port::kSeqReset, 0x03));
  // Bit 7 of register 0x11 locks CRTC registers 0 to 7, so it must be cleared before the table is
  // written.
  m.out8(port::kCrtc, 0x11);
  std::uint8_t v = m.in8(port::kCrtcData);
  m.out8(port::kCrtcData, static_cast<std::uint8_t>(v & 0x7F));
  for (const CrtcPair& p : copy.crtc) m.out16(port::kCrtc, port::pair(p.index, p.value));
  port::set_map_mask(m, 0x0F);
  if (copy.clear_width == ClearWidth::dwords) {
    m.fill32(port::kVideoSegment, 0, 0, copy.clear_count);
  } else {
    for (std::uint32_t i = 0; i < copy.clear_count; ++i)
      m.write16(port::kVideoSegment, static_cast<std::uint16_t>(2 * i), 0);
  }
  if (copy.offset_after) m.out16(port::kCrtc, port::pair(0x13, *copy.offset_after));
}

void set_overscan_colour(pc::Machine& m, const OverscanCopy& copy) {
  const bool flag = m.interrupt_flag();
  if (copy.reads_status_first) {
    m.cli();
    m.in8(port::kInputStatus1);
  }
  // Index and data share this port; reading the status first makes the next write an index.
  m.out8(port::kAttribute, 0x31);
  m.out8(port::kAttribute, copy.colour);
  if (copy.reads_status_first && flag) m.sti();
}

}  // namespace frame::vga
