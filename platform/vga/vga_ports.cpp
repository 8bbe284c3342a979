// The VGA's ports and the decoding of its indexed register files.
#include <cstdio>

#include "platform/vga/vga.h"

namespace pc {

namespace {
constexpr std::uint16_t kAttribute = 0x3C0;
constexpr std::uint16_t kAttributeRead = 0x3C1;
constexpr std::uint16_t kMiscWrite = 0x3C2;  // read: input status 0
constexpr std::uint16_t kSequencerIndex = 0x3C4;
constexpr std::uint16_t kSequencerData = 0x3C5;
constexpr std::uint16_t kPelMask = 0x3C6;
constexpr std::uint16_t kDacReadIndex = 0x3C7;  // read: DAC state
constexpr std::uint16_t kDacWriteIndex = 0x3C8;
constexpr std::uint16_t kDacData = 0x3C9;
constexpr std::uint16_t kFeatureRead = 0x3CA;
constexpr std::uint16_t kMiscRead = 0x3CC;
constexpr std::uint16_t kGraphicsIndex = 0x3CE;
constexpr std::uint16_t kGraphicsData = 0x3CF;
// CRTC and input status 1 sit at 3Dxh with colour addressing (misc bit 0),
// at 3Bxh with monochrome addressing.
constexpr std::uint16_t kCrtcIndex = 0x04;
constexpr std::uint16_t kCrtcData = 0x05;
constexpr std::uint16_t kInputStatus1 = 0x0A;  // write: feature control
}  // namespace

Vga::Vga(Machine& machine) : machine_(machine) {
  machine_.bus().claim_range(0x3C0, 0x20, this);
  machine_.bus().claim(0x3B4, this);
  machine_.bus().claim(0x3B5, this);
  machine_.bus().claim(0x3BA, this);
  machine_.memory().map_video(this);
  registers_changed();
  timing_changed();
  machine_.add_scheduled(this);  // the first line starts at the first event (time 0)
}

Vga::~Vga() { machine_.memory().map_video(nullptr); }

bool Vga::is_crtc_port(std::uint16_t port) const {
  return (port & 0xFFF0) == (misc_.colour_io() ? 0x3D0 : 0x3B0);
}

std::uint8_t Vga::in8(std::uint16_t port) {
  if ((port & 0xFFF0) != 0x3C0) {
    if (!is_crtc_port(port)) return 0xFF;
    switch (port & 0x0F) {
      case kCrtcIndex: return crtc_.index;
      case kCrtcData: return crtc_.index < vga::Crtc::kCount ? crtc_.r[crtc_.index] : 0xFF;
      case kInputStatus1: return read_input_status();
      default: return 0xFF;
    }
  }
  switch (port) {
    case kAttribute: return static_cast<std::uint8_t>(attr_.index | (attr_.palette_source ? 0x20 : 0));
    case kAttributeRead: return attr_.index < vga::AttributeController::kCount ? attr_.r[attr_.index] : 0xFF;
    case kMiscWrite: return 0x00;  // input status 0: no retrace interrupt pending, switch sense 0
    case kSequencerIndex: return seq_.index;
    case kSequencerData: return seq_.index < vga::Sequencer::kCount ? seq_.r[seq_.index] : 0xFF;
    case kPelMask: return dac_.pel_mask();
    case kDacReadIndex: return dac_.state();
    case kDacWriteIndex: return dac_.write_index();
    case kDacData: return dac_.read_data();
    case kFeatureRead: return feature_control_;
    case kMiscRead: return misc_.value;
    case kGraphicsIndex: return gc_.index;
    case kGraphicsData: return gc_.index < vga::GraphicsController::kCount ? gc_.r[gc_.index] : 0xFF;
    default: return 0xFF;
  }
}

void Vga::out8(std::uint16_t port, std::uint8_t v) {
  catch_up(machine_.now());  // every line up to now shows the card as it was
  if ((port & 0xFFF0) != 0x3C0) {
    if (!is_crtc_port(port)) return;
    switch (port & 0x0F) {
      case kCrtcIndex: crtc_.index = v & 0x3F; break;
      case kCrtcData: write_crtc(crtc_.index, v); break;
      case kInputStatus1: feature_control_ = v; break;
      default: break;
    }
    return;
  }
  switch (port) {
    case kAttribute: write_attribute(v); break;
    case kMiscWrite:
      trace_write("misc", 0, v);
      misc_.value = v;
      registers_changed();
      timing_changed();  // the dot clock
      break;
    case kSequencerIndex: seq_.index = v & 0x07; break;
    case kSequencerData: write_sequencer(seq_.index, v); break;
    case kPelMask:
      dac_.set_pel_mask(v);
      ++register_generation_;
      break;
    case kDacReadIndex: dac_.set_read_index(v); break;
    case kDacWriteIndex: dac_.set_write_index(v); break;
    case kDacData:
      dac_.write_data(v);
      ++register_generation_;
      break;
    case kGraphicsIndex: gc_.index = v & 0x0F; break;
    case kGraphicsData: write_graphics(gc_.index, v); break;
    default: break;  // 3C1h (read only), 3C3h video enable, 3CAh/3CCh (read only)
  }
}

bool Vga::out16(std::uint16_t port, std::uint16_t value) {
  // A word to an index port: the index, then the register it selects takes
  // the high byte, both at this moment (as two byte writes would). The map
  // mask (the parts set it column by column) only steers the CPU's writes: no
  // line shows it, so the beam need not catch up first.
  if (port == kSequencerIndex && (value & 0x07) == 0x02 && !trace_registers_) {
    seq_.index = 0x02;
    std::uint8_t mask = static_cast<std::uint8_t>(value >> 8);
    if (seq_.r[0x02] != mask) {
      seq_.r[0x02] = mask;
      update_store_planes();
    }
    return true;
  }
  return write_index_and_data(port, value);
}

bool Vga::write_index_and_data(std::uint16_t port, std::uint16_t value) {
  std::uint8_t index = static_cast<std::uint8_t>(value);
  std::uint8_t data = static_cast<std::uint8_t>(value >> 8);
  if (port == kSequencerIndex) {
    catch_up(machine_.now());
    seq_.index = index & 0x07;
    write_sequencer(seq_.index, data);
    return true;
  }
  if (port == kGraphicsIndex) {
    catch_up(machine_.now());
    gc_.index = index & 0x0F;
    write_graphics(gc_.index, data);
    return true;
  }
  if (is_crtc_port(port) && (port & 0x0F) == kCrtcIndex) {
    catch_up(machine_.now());
    crtc_.index = index & 0x3F;
    write_crtc(crtc_.index, data);
    return true;
  }
  return false;  // the bus splits it into two byte writes
}

void Vga::write_sequencer(std::uint8_t index, std::uint8_t v) {
  switch (index) {
    case 0x00:  // reset: bits 1-0 (synchronous / asynchronous); the card keeps running here
      seq_.r[index] = v;
      break;
    case 0x01:  // clocking mode: 8/9-dot characters, dot clock / 2, screen off
      seq_.r[index] = v;
      ++register_generation_;
      timing_changed();
      break;
    case 0x02:  // map mask: planes a CPU write reaches (the CPU's side only)
      if (seq_.r[index] != v) {
        seq_.r[index] = v;
        update_store_planes();
      }
      break;
    case 0x04:  // memory mode: extended memory, odd/even disable, chain-4
      seq_.r[index] = v;
      update_write_path();  // the CPU's side only: what the display shows stays
      break;
    case 0x03:  // character map select: text fonts A and B in plane 2
      seq_.r[index] = v;
      ++register_generation_;
      break;
    default:  // no register there
      report_unknown("sequencer", index, v);
      return;
  }
  trace_write("sequencer", index, v);
}

void Vga::write_crtc(std::uint8_t index, std::uint8_t v) {
  if (index >= vga::Crtc::kCount) {  // no register there
    report_unknown("crtc", index, v);
    return;
  }
  trace_write("crtc", index, v);
  if (index <= 0x07 && crtc_.write_protected()) {
    // 11h bit 7 protects 00h-07h; only the line compare bit 8 of 07h gets through.
    if (index != 0x07) return;
    v = static_cast<std::uint8_t>((crtc_.r[0x07] & ~0x10) | (v & 0x10));
  }
  switch (index) {
    case 0x00:  // horizontal total (characters - 5)
    case 0x01:  // horizontal display end (characters - 1)
    case 0x02:  // horizontal blank start
    case 0x03:  // horizontal blank end
    case 0x04:  // horizontal retrace start
    case 0x05:  // horizontal retrace end
    case 0x06:  // vertical total, low 8 bits
    case 0x07:  // overflow: bits 8 (and 9) of the vertical counts
    case 0x08:  // preset row scan
    case 0x09:  // maximum scan line, double scan, bit 9 of blank start and line compare
    case 0x0A:  // cursor start
    case 0x0B:  // cursor end
    case 0x0C:  // start address high
    case 0x0D:  // start address low
    case 0x0E:  // cursor location high
    case 0x0F:  // cursor location low
    case 0x10:  // vertical retrace start, low 8 bits
    case 0x11:  // vertical retrace end, interrupt control, write protection
    case 0x12:  // vertical display end, low 8 bits
    case 0x13:  // offset: words between rows
    case 0x14:  // underline location, doubleword addressing
    case 0x15:  // vertical blank start, low 8 bits
    case 0x16:  // vertical blank end
    case 0x17:  // mode control: byte/word mode, address wrap
    case 0x18:  // line compare, low 8 bits
      crtc_.r[index] = v;
      break;
    default:
      break;
  }
  ++register_generation_;
  timing_changed();
}

void Vga::write_graphics(std::uint8_t index, std::uint8_t v) {
  switch (index) {
    case 0x00:  // set/reset
    case 0x01:  // enable set/reset
    case 0x02:  // colour compare
    case 0x03:  // data rotate and logical function
    case 0x04:  // read map select
    case 0x05:  // mode: write mode, read mode, odd/even, 256-colour shift
    case 0x06:  // miscellaneous: graphics, memory map
    case 0x07:  // colour don't care
    case 0x08:  // bit mask
      gc_.r[index] = v;
      // The write and read paths; of these, only the 256-colour shift (05h)
      // and the graphics bit (06h) change what the display shows.
      if (index == 0x05 || index == 0x06) registers_changed();
      else update_write_path();
      break;
    default:  // no register there
      report_unknown("graphics", index, v);
      return;
  }
  trace_write("graphics", index, v);
}

void Vga::write_attribute(std::uint8_t v) {
  if (!attr_.expect_data) {
    attr_.index = v & 0x1F;
    attr_.palette_source = v & 0x20;
    attr_.expect_data = true;
    ++register_generation_;
    return;
  }
  attr_.expect_data = false;
  if (attr_.index >= vga::AttributeController::kCount) {
    report_unknown("attribute", attr_.index, v);
    return;
  }
  trace_write("attribute", attr_.index, v);
  switch (attr_.index) {
    case 0x10:  // mode control: graphics, line graphics, blink, 8-bit colour, palette bits 5-4 source
    case 0x11:  // overscan colour
    case 0x12:  // colour plane enable
    case 0x13:  // horizontal pel panning
    case 0x14:  // colour select
      attr_.r[attr_.index] = v;
      break;
    default:
      if (attr_.index < 0x10) attr_.r[attr_.index] = v;  // palette 00h-0Fh
      break;
  }
  ++register_generation_;
}

std::uint8_t Vga::read_input_status() {
  catch_up(machine_.now());
  attr_.expect_data = false;  // any read of input status 1 puts the flip-flop at the index
  bool past_display = machine_.now() >= display_end_time_;
  return status_bits(beam_, vertical_timing(), past_display);
}

void Vga::trace_line(const char* what, const char* file, int index, std::uint8_t v) {
  char line[120];
  std::snprintf(line, sizeof line, "vga %s%s %02X %02X line %d t %.6f", what, file, index, v, beam_.line,
                picos_to_seconds(machine_.now()));
  machine_.trace(line);
}

void Vga::report_unknown(const char* file, int index, std::uint8_t v) {
  // Each missing register reports itself once: the write goes nowhere.
  std::uint32_t key = static_cast<std::uint32_t>(file[0]) << 8 | static_cast<std::uint32_t>(index & 0xFF);
  for (std::uint32_t k : unknown_reported_)
    if (k == key) return;
  unknown_reported_.push_back(key);
  trace_line("unknown register ", file, index, v);
}

void Vga::registers_changed() {
  update_write_path();
  ++register_generation_;
}

void Vga::update_write_path() {
  simple_write_ = gc_.write_mode() == 0 && gc_.rotate_count() == 0 && gc_.logical_function() == 0 &&
                  gc_.enable_set_reset() == 0 && gc_.bit_mask() == 0xFF;
  set_window(kWindowBase[gc_.memory_map()], kWindowSize[gc_.memory_map()]);
  // A plain store (the CPU byte as it is) in chain-4 or unchained addressing
  // goes straight to its bytes of the planes; in odd/even addressing, or
  // with anything else of the write path at work, it goes through the card.
  if (!fast_stores_ || !simple_write_) plain_addressing_ = 0;
  else if (seq_.chain4()) plain_addressing_ = 1;
  else plain_addressing_ = seq_.odd_even_disabled() ? 2 : 0;
  update_store_planes();
}

void Vga::timing_changed() {
  vga::HorizontalTiming ht = vga::horizontal_timing(crtc_, seq_, misc_);
  vga::VerticalTiming vt = vga::vertical_timing(crtc_);
  // The moments ahead depend on the line length and the lines of a frame.
  bool moments_move = ht.dot_hz != ht_.dot_hz || ht.dots_per_line() != ht_.dots_per_line() ||
                      vt.lines_per_frame != vt_.lines_per_frame;
  ht_ = ht;
  vt_ = vt;
  ++timing_generation_;
  if (moments_move) plan_ahead();
}

void Vga::update_store_planes() {
  // The way of each addressing for each map mask.
  static constexpr auto kWays = [] {
    std::array<std::array<StoreWay, 16>, 3> t{};
    for (std::uint32_t m = 0; m < 16; ++m) {
      t[1][m] = m == 0x0F ? StoreWay{WriteLayout::chain4, 0, m} : StoreWay{WriteLayout::chain4_some, 0, m};
      const std::uint32_t bytes = vga::plane_bytes(m);
      if (m == 0) t[2][m] = {WriteLayout::no_plane, 0, bytes};
      else if (m == 0x0F) t[2][m] = {WriteLayout::all_planes, 0, bytes};
      else if (std::has_single_bit(m)) t[2][m] = {WriteLayout::one_plane, static_cast<std::uint8_t>(std::countr_zero(m)), bytes};
      else t[2][m] = {WriteLayout::some_planes, 0, bytes};
    }
    return t;
  }();
  store_way_ = kWays[static_cast<std::size_t>(plain_addressing_)][seq_.map_mask()];
}

}  // namespace pc
