#pragma once
#include <cstdint>
#include <vector>

namespace host {

// Scales a row of 32-bit pixels from `source` pixels to `picture` pixels,
// nearest neighbour from pixel centres as the canvas scales
// (canvas_source_index). The map is worked out once for the pair of widths;
// each row then costs a load, a shuffle and a store for every 8 pixels where
// the processor has AVX2.
class RowScaler {
 public:
  // The in-row reads of scale() reach this many pixels past `source`.
  static constexpr int kReadPast = 8;

  void prepare(int source, int picture);
  int source() const { return source_; }
  int picture() const { return picture_; }
  // `in` holds `source` pixels and kReadPast more that may be read (their
  // values do not matter); `picture` pixels are written to `out`.
  void scale(const std::uint32_t* in, std::uint32_t* out) const;

 private:
  int source_ = 0, picture_ = 0;
  std::vector<std::int32_t> index_;  // each output pixel's source pixel
  // For each 8 output pixels, the first source pixel they show and where each
  // comes from counted from it; all of them within 8 pixels of it.
  std::vector<std::int32_t> block_first_;
  std::vector<std::int32_t> block_offsets_;
  bool blocks_ = false;  // every block fits
};

}  // namespace host
