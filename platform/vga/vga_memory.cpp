// The CPU's read and write paths into the four planes.
#include "platform/vga/vga.h"

namespace pc {

using vga::plane_bytes;

namespace {

constexpr std::uint32_t kEveryPlane = 0x01010101u;

std::uint8_t rotate_right(std::uint8_t v, int n) {
  return static_cast<std::uint8_t>((v >> n) | (v << ((8 - n) & 7)));
}

}  // namespace

// The window the graphics controller chooses (kWindowBase, kWindowSize).
// Addresses outside it do not reach the card.
bool Vga::window_offset(std::uint32_t address, std::uint32_t& offset) const {
  int map = gc_.memory_map();
  if (address < kWindowBase[map] || address - kWindowBase[map] >= kWindowSize[map]) return false;
  offset = (address - kWindowBase[map]) & 0xFFFF;
  return true;
}

std::uint8_t Vga::mem_read8(std::uint32_t address) {
  std::uint32_t offset;
  if (!window_offset(address, offset)) return 0xFF;
  std::uint32_t plane_offset;
  int plane;
  if (seq_.chain4()) {
    plane_offset = offset & ~3u;
    plane = static_cast<int>(offset & 3);
  } else if (gc_.odd_even()) {
    plane_offset = offset & ~1u;
    plane = (gc_.read_map() & 2) | static_cast<int>(offset & 1);
  } else {
    plane_offset = offset;
    plane = gc_.read_map();
  }
  latch_ = load_word(plane_offset);
  if (gc_.read_mode() == 0) return static_cast<std::uint8_t>(latch_ >> (8 * plane));

  // Read mode 1: a bit is 1 where every plane that takes part (colour don't
  // care) equals its colour-compare bit.
  std::uint8_t differs = 0;
  for (int p = 0; p < 4; ++p) {
    if (!(gc_.colour_dont_care() & (1 << p))) continue;
    std::uint8_t want = (gc_.colour_compare() & (1 << p)) ? 0xFF : 0x00;
    differs |= static_cast<std::uint8_t>((latch_ >> (8 * p)) ^ want);
  }
  return static_cast<std::uint8_t>(~differs);
}

// The value each plane would receive from a CPU byte before the map mask.
std::uint32_t Vga::write_data(std::uint8_t value) const {
  std::uint32_t bit_mask = gc_.bit_mask() * kEveryPlane;
  std::uint32_t set_reset = plane_bytes(gc_.set_reset());
  std::uint32_t data;
  switch (gc_.write_mode()) {
    case 0: {  // rotate, set/reset on the enabled planes, logic, bit mask
      std::uint32_t rotated = rotate_right(value, gc_.rotate_count()) * kEveryPlane;
      std::uint32_t enabled = plane_bytes(gc_.enable_set_reset());
      data = (rotated & ~enabled) | (set_reset & enabled);
      break;
    }
    case 1:  // the latches as they are
      return latch_;
    case 2:  // bit p of the byte fills plane p
      data = plane_bytes(value & 0x0F);
      break;
    default: {  // 3: set/reset through the rotated byte ANDed with the bit mask
      std::uint32_t rotated = rotate_right(value, gc_.rotate_count()) * kEveryPlane;
      bit_mask &= rotated;
      data = set_reset;
      break;
    }
  }
  switch (gc_.logical_function()) {
    case 1: data &= latch_; break;
    case 2: data |= latch_; break;
    case 3: data ^= latch_; break;
    default: break;
  }
  return (data & bit_mask) | (latch_ & ~bit_mask);
}

void Vga::mem_write8(std::uint32_t address, std::uint8_t value) {
  std::uint32_t offset;
  if (!window_offset(address, offset)) return;
  catch_up_before_store();
  std::uint32_t planes;
  std::uint32_t plane_offset;
  if (seq_.chain4()) {
    planes = 1u << (offset & 3);
    plane_offset = offset & ~3u;
  } else if (!seq_.odd_even_disabled()) {
    planes = (offset & 1) ? 0xAu : 0x5u;
    plane_offset = offset & ~1u;
  } else {
    planes = 0xF;
    plane_offset = offset;
  }
  planes &= seq_.map_mask();
  if (planes == 0) return;
  std::uint32_t data = simple_write_ ? value * kEveryPlane : write_data(value);
  std::uint32_t mask = plane_bytes(planes);
  store_word(plane_offset, (load_word(plane_offset) & ~mask) | (data & mask));
  ++vram_generation_;
}

void Vga::mem_fill32(std::uint32_t address, std::uint32_t value, std::uint32_t count) {
  // Runs the store shortcut covers never come here (the machine puts them
  // into the planes itself): these go byte by byte through mem_write8().
  // Store i happens at now + i * kVideoMemoryCost: the run is cut at each line
  // start that draws, so that the line shows the stores before it and no more.
  Picos at = machine_.now();
  while (count > 0) {
    if (at >= draw_horizon_) catch_up(at);
    std::uint32_t n = count;
    if (draw_horizon_ != kNever)
      n = static_cast<std::uint32_t>(
          std::min<Picos>(n, (draw_horizon_ - at + kVideoMemoryCost - 1) / kVideoMemoryCost));
    MemoryDevice::mem_fill32(address, value, n);
    address += 4 * n;
    count -= n;
    at += n * kVideoMemoryCost;
  }
}

}  // namespace pc
