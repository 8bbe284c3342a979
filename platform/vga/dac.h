#pragma once
#include <array>
#include <cstdint>

namespace pc::vga {

// The colour lookup table (ports 3C6h-3C9h): 256 colours of three 6-bit
// components, a write index and a read index that move on after every third
// data byte (255 wraps to 0), and the pel mask ANDed with every pixel before
// the lookup. It keeps a table of 8-bit RGB colours, packed r | g << 8 | b << 16,
// already through the pel mask, so the scan-out needs one load per pixel.
class Dac {
 public:
  Dac();

  void set_write_index(std::uint8_t i);
  void set_read_index(std::uint8_t i);
  void write_data(std::uint8_t v);
  std::uint8_t read_data();
  std::uint8_t write_index() const { return write_index_; }
  // 3C7h read: 03h after a read index was set, 00h after a write index.
  std::uint8_t state() const { return reading_ ? 0x03 : 0x00; }

  void set_pel_mask(std::uint8_t m);
  std::uint8_t pel_mask() const { return pel_mask_; }

  // Direct load of one colour (the BIOS's default palettes), 6-bit components.
  void set_colour(int i, std::uint8_t r, std::uint8_t g, std::uint8_t b);
  const std::array<std::uint8_t, 3>& colour(int i) const { return colours_[i & 0xFF]; }

  // Pixel value -> packed RGB, through the pel mask.
  std::uint32_t rgb_of_pixel(std::uint8_t v) const { return lookup_[v]; }
  const std::uint32_t* lookup() const { return lookup_.data(); }
  // The same colours three bytes up (rgb << 24): with lookup(), two pixels
  // make six bytes of a 64-bit word in two loads and an OR.
  const std::uint64_t* lookup_second_of_pair() const { return lookup_second_.data(); }
  // Changes whenever an entry of the lookup table takes another value.
  std::uint64_t lookup_generation() const { return lookup_generation_; }
  // DAC entry -> packed RGB, without the pel mask (the border).
  std::uint32_t rgb_of_entry(std::uint8_t i) const;

  static std::uint8_t to_8bit(std::uint8_t v6) {
    return static_cast<std::uint8_t>(((v6 & 0x3F) << 2) | ((v6 & 0x3F) >> 4));
  }

 private:
  void update_lookup(int changed);

  std::array<std::array<std::uint8_t, 3>, 256> colours_{};
  std::array<std::uint32_t, 256> lookup_{};
  std::array<std::uint64_t, 256> lookup_second_{};
  std::uint64_t lookup_generation_ = 0;
  std::uint8_t write_index_ = 0;
  std::uint8_t read_index_ = 0;
  int write_component_ = 0;
  int read_component_ = 0;
  std::array<std::uint8_t, 3> pending_{};
  bool reading_ = false;
  std::uint8_t pel_mask_ = 0xFF;
};

}  // namespace pc::vga
