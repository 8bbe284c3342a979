#include "platform/vga/dac.h"

namespace pc::vga {

Dac::Dac() { update_lookup(-1); }

void Dac::set_write_index(std::uint8_t i) {
  write_index_ = i;
  write_component_ = 0;
  reading_ = false;
}

void Dac::set_read_index(std::uint8_t i) {
  read_index_ = i;
  read_component_ = 0;
  reading_ = true;
}

void Dac::write_data(std::uint8_t v) {
  // The three components are collected and the colour changes with the third.
  pending_[write_component_] = v & 0x3F;
  if (++write_component_ < 3) return;
  write_component_ = 0;
  colours_[write_index_] = pending_;
  update_lookup(write_index_);
  ++write_index_;  // 8 bits: 255 wraps to 0
}

std::uint8_t Dac::read_data() {
  std::uint8_t v = colours_[read_index_][read_component_];
  if (++read_component_ == 3) {
    read_component_ = 0;
    ++read_index_;
  }
  return v;
}

void Dac::set_pel_mask(std::uint8_t m) {
  if (m == pel_mask_) return;
  pel_mask_ = m;
  update_lookup(-1);
}

void Dac::set_colour(int i, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  colours_[i & 0xFF] = {static_cast<std::uint8_t>(r & 0x3F), static_cast<std::uint8_t>(g & 0x3F),
                        static_cast<std::uint8_t>(b & 0x3F)};
  update_lookup(i & 0xFF);
}

std::uint32_t Dac::rgb_of_entry(std::uint8_t i) const {
  const auto& c = colours_[i];
  return std::uint32_t{to_8bit(c[0])} | (std::uint32_t{to_8bit(c[1])} << 8) | (std::uint32_t{to_8bit(c[2])} << 16);
}

void Dac::update_lookup(int changed) {
  // A colour written again with the value it has (a fade's unchanged entries)
  // leaves the generation as it is.
  bool moved = false;
  auto set = [&](int v, std::uint32_t rgb) {
    moved = moved || lookup_[v] != rgb;
    lookup_[v] = rgb;
    lookup_second_[v] = std::uint64_t{rgb} << 24;
  };
  if (changed >= 0 && pel_mask_ == 0xFF) {
    set(changed, rgb_of_entry(static_cast<std::uint8_t>(changed)));
  } else {
    for (int v = 0; v < 256; ++v) set(v, rgb_of_entry(static_cast<std::uint8_t>(v & pel_mask_)));
  }
  if (moved) ++lookup_generation_;
}

}  // namespace pc::vga
