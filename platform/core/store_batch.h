#pragma once
#include <cstdint>

namespace pc {

// One byte store of a list: where in the segment it goes and what it stores.
struct ByteStore {
  std::uint16_t offset;
  std::uint8_t value;
};

// How many of the n stores (n at least 1) at offsets o, o + d, ...,
// o + (n - 1) * d, from the first on, lie in 0 .. end - 1: o lies there, d
// is a stride taken as a signed step (FFFFh: one byte down), end is at most
// 10000h. The run stops where its offsets would pass end going up or 0 going
// down: where they wrap at 64 KB, with end 10000h. (Always inlined: it is
// part of the batch calls' common case, which the compiler inlines whole.)
[[gnu::always_inline]] constexpr std::uint32_t run_stores_within(std::uint32_t o, std::int32_t d, std::uint32_t n,
                                                                std::uint32_t end) {
  const std::int64_t last = std::int64_t{o} + std::int64_t{d} * (n - 1);
  if (last >= end) return static_cast<std::uint32_t>((end - o + static_cast<std::uint32_t>(d) - 1) / d);
  if (last < 0) return o / static_cast<std::uint32_t>(-d) + 1;  // offsets down to 0
  return n;
}

// The stores of one of the machine's batch calls, in program order: where in
// the segment store k goes and what it stores. Offsets wrap at 64 KB.
struct StoreBatch {
  enum class Shape : std::uint8_t {
    run,          // store i: value(i) at offset + i * stride
    pairs,        // store 2i: value(i) at offset + i * stride; store 2i + 1: value(i) at that + second
    list,         // store k: list[k].value at offset + list[k].offset
  };
  Shape shape = Shape::run;
  std::uint8_t fill = 0;     // run, pairs: every value, where `values` is null
  std::uint16_t offset = 0;  // run, pairs: where store 0 goes; list: where the offsets count from
  std::uint16_t stride = 1;  // run, pairs: 1 a row, 320 a column of a 320-byte-wide screen, 65535 right to left
  std::uint16_t second = 0;  // pairs
  const std::uint8_t* values = nullptr;
  const ByteStore* list = nullptr;

  std::uint8_t value(std::uint32_t i) const { return values ? values[i] : fill; }

  // Where store k goes and what it stores.
  ByteStore at(std::uint32_t k) const {
    switch (shape) {
      case Shape::run: return {static_cast<std::uint16_t>(offset + k * stride), value(k)};
      case Shape::pairs: {
        const std::uint32_t i = k >> 1;
        return {static_cast<std::uint16_t>(offset + i * stride + ((k & 1) ? second : 0u)), value(i)};
      }
      case Shape::list: break;
    }
    return {static_cast<std::uint16_t>(offset + list[k].offset), list[k].value};
  }

  // How many of stores from .. from + n - 1, from the first on, have offsets
  // below `end`.
  std::uint32_t below(std::uint32_t from, std::uint32_t n, std::uint32_t end) const {
    switch (shape) {
      case Shape::run: {
        const std::uint32_t o = at(from).offset;
        if (n == 0 || o >= end) return 0;
        return run_stores_within(o, static_cast<std::int16_t>(stride), n, end);
      }
      case Shape::pairs: {
        std::uint32_t k = 0;
        while (k < n && at(from + k).offset < end) ++k;
        return k;
      }
      case Shape::list: break;
    }
    std::uint32_t k = 0;
    while (k < n && static_cast<std::uint16_t>(offset + list[from + k].offset) < end) ++k;
    return k;
  }
};

// Stores first .. first + count - 1 of a batch, all of them inside the
// device's window, which the machine hands to the device in one call: store k
// of the stretch happens at the machine's present moment + k *
// kVideoMemoryCost.
struct StoreStretch {
  const StoreBatch& batch;
  std::uint32_t segment;  // the window offset of the segment's offset 0 (modulo 2^32)
  std::uint32_t first;
  std::uint32_t count;

  // The window offset of store k of the stretch.
  std::uint32_t window_offset(std::uint32_t k) const { return segment + batch.at(first + k).offset; }
};

}  // namespace pc
