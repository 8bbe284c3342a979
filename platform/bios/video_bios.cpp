#include "platform/bios/video_bios.h"

#include "platform/bios/default_palettes.h"
#include "platform/bios/mode_tables.h"
#include "platform/bios/text_font.h"

namespace pc {

namespace {
constexpr std::uint16_t kBiosDataSegment = 0x0040;
}  // namespace

VideoBios::VideoBios(Machine& machine, Vga& vga) : machine_(machine), vga_(vga) {
  FarPtr entry = machine_.register_handler("video bios", [this](Regs& r) {
    switch (r.ah()) {
      case 0x00:  // set video mode AL
        set_mode(r.al());
        break;
      case 0x0F: {  // get video mode: AL mode, AH columns, BH page
        const bios::ModeTable* t = bios::find_mode_table(mode_);
        r.set_al(mode_);
        r.set_ah(t ? t->columns : 80);
        r.set_bh(0);
        break;
      }
      default:  // other functions are not provided
        break;
    }
  });
  machine_.set_vector(0x10, entry);
  set_mode(0x03);
}

void VideoBios::set_mode(std::uint8_t mode) {
  bool keep_memory = mode & 0x80;
  mode &= 0x7F;
  const bios::ModeTable* t = bios::find_mode_table(mode);
  if (!t) return;  // a mode this BIOS does not know leaves everything as it is
  mode_ = mode;
  program_registers(mode);
  if (!keep_memory) clear_memory(t->text);
  if (t->text) load_font();
  write_bios_data(mode);
}

void VideoBios::program_registers(std::uint8_t mode) {
  const bios::ModeTable& t = *bios::find_mode_table(mode);
  Vga& v = vga_;
  // Sequencer held in synchronous reset while the clock changes.
  v.out8(0x3C4, 0x00);
  v.out8(0x3C5, 0x01);
  v.out8(0x3C2, t.misc);
  for (std::uint8_t i = 1; i < t.sequencer.size(); ++i) {
    v.out8(0x3C4, i);
    v.out8(0x3C5, t.sequencer[i]);
  }
  v.out8(0x3C4, 0x00);
  v.out8(0x3C5, t.sequencer[0]);
  // CRTC: lift the protection of 00h-07h, then every register in order (11h
  // brings its own protection bit back after 00h-07h are written).
  v.out8(0x3D4, 0x11);
  v.out8(0x3D5, static_cast<std::uint8_t>(v.in8(0x3D5) & 0x7F));
  for (std::uint8_t i = 0; i < t.crtc.size(); ++i) {
    v.out8(0x3D4, i);
    v.out8(0x3D5, t.crtc[i]);
  }
  for (std::uint8_t i = 0; i < t.graphics.size(); ++i) {
    v.out8(0x3CE, i);
    v.out8(0x3CF, t.graphics[i]);
  }
  // Attribute registers with the palette address source off, then index 0
  // with it on, and the flip-flop back at the index.
  v.in8(0x3DA);
  for (std::uint8_t i = 0; i < t.attribute.size(); ++i) {
    v.out8(0x3C0, i);
    v.out8(0x3C0, t.attribute[i]);
  }
  v.in8(0x3DA);
  v.out8(0x3C0, 0x20);
  v.in8(0x3DA);
  // The mode's default colours and an open pel mask.
  v.out8(0x3C6, 0xFF);
  bios::DacTable dac = bios::default_dac(mode);
  v.out8(0x3C8, 0x00);
  for (const auto& colour : dac)
    for (std::uint8_t component : colour) v.out8(0x3C9, component);
}

void VideoBios::clear_memory(bool text) {
  vga_.clear_planes();
  if (!text) return;
  // B8000h filled with 0720h: spaces (plane 0) in light grey on black (plane 1).
  for (std::uint32_t offset = 0; offset < 0x8000; offset += 2) {
    vga_.set_plane_byte(0, static_cast<std::uint16_t>(offset), 0x20);
    vga_.set_plane_byte(1, static_cast<std::uint16_t>(offset), 0x07);
  }
}

void VideoBios::load_font() {
  // Font map 0 of plane 2: 32 bytes per character, 16 of them used.
  for (int ch = 0; ch < 256; ++ch) {
    const std::uint8_t* rows = bios::text_glyph(static_cast<std::uint8_t>(ch));
    for (int r = 0; r < 32; ++r)
      vga_.set_plane_byte(2, static_cast<std::uint16_t>(ch * 32 + r), r < bios::kGlyphHeight ? rows[r] : 0);
  }
}

void VideoBios::write_bios_data(std::uint8_t mode) {
  const bios::ModeTable& t = *bios::find_mode_table(mode);
  *machine_.ram(kBiosDataSegment, 0x49) = mode;       // current mode
  *machine_.ram(kBiosDataSegment, 0x4A) = t.columns;  // columns (word)
  *machine_.ram(kBiosDataSegment, 0x4B) = 0;
  *machine_.ram(kBiosDataSegment, 0x4E) = 0;          // page offset (word)
  *machine_.ram(kBiosDataSegment, 0x4F) = 0;
  *machine_.ram(kBiosDataSegment, 0x62) = 0;          // active page
  *machine_.ram(kBiosDataSegment, 0x63) = 0xD4;       // CRTC port (word)
  *machine_.ram(kBiosDataSegment, 0x64) = 0x03;
  *machine_.ram(kBiosDataSegment, 0x84) = static_cast<std::uint8_t>(t.rows - 1);
  *machine_.ram(kBiosDataSegment, 0x85) = t.char_height;  // character height (word)
  *machine_.ram(kBiosDataSegment, 0x86) = 0;
}

}  // namespace pc
