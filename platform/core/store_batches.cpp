// Batches of stores: the stores of a row, a column, any list or a rep stosd
// as one call, each one exactly as write8() or write32() would do it.
#include <algorithm>

#include "platform/core/machine.h"

namespace pc {

namespace {

// The stores of a byte batch as store_in_stretches() walks them.
struct BatchStores {
  const StoreBatch& batch;

  // How many of stores from .. from + n - 1, from the first on, lie in the
  // window, which holds the segment's offsets below `covered`.
  std::uint32_t in_window(std::uint32_t from, std::uint32_t n, std::uint32_t covered) const {
    return covered >= 0x10000 ? n : batch.below(from, n, covered);
  }
  void hand(MemoryDevice& device, std::uint32_t segment, std::uint32_t from, std::uint32_t n) const {
    device.mem_store(StoreStretch{batch, segment, from, n});
  }
  void store_one(Machine& m, std::uint16_t seg, std::uint32_t k) const {
    const ByteStore st = batch.at(k);
    m.write8(seg, st.offset, st.value);
  }
};

// The doublewords of a rep stosd: doubleword k at offset + 4k, its bytes one
// after another in the address space (the last of them past the segment's
// end where it starts at FFFDh or above).
struct Doublewords {
  std::uint16_t offset;
  std::uint32_t value;

  std::uint32_t offset_of(std::uint32_t k) const { return (offset + 4 * k) & 0xFFFF; }
  // Those from `from` on before the offsets wrap, each wholly below `covered`.
  std::uint32_t in_window(std::uint32_t from, std::uint32_t n, std::uint32_t covered) const {
    const std::uint32_t o = offset_of(from);
    if (o + 4 > covered) return 0;
    return std::min({n, (0xFFFF - o) / 4 + 1, (covered - o) / 4});
  }
  void hand(MemoryDevice& device, std::uint32_t segment, std::uint32_t from, std::uint32_t n) const {
    device.mem_fill32(segment + offset_of(from), value, n);
  }
  void store_one(Machine& m, std::uint16_t seg, std::uint32_t k) const {
    m.write32(seg, static_cast<std::uint16_t>(offset_of(k)), value);
  }
};

}  // namespace

template <class Stores>
void Machine::store_in_stretches(std::uint16_t seg, std::uint32_t count, const Stores& stores) {
  std::uint32_t i = 0;
  while (i < count) {
    // Looked at afresh after every stretch: an interrupt handler may have
    // moved the window or the horizon.
    const MemoryDevice& device = memory_.video();
    const std::uint32_t segment = memory_.window_offset(std::uint32_t{seg} << 4);
    if (segment < device.window_size()) {
      // The segment starts in the window: the stores in it go to the device
      // in stretches.
      std::uint32_t n = stores.in_window(i, count - i, device.window_size() - segment);
      if (n > 0) {
        MemoryDevice& video = video_for_store();
        n = stretch_length(video, n);
        stores.hand(video, segment, i, n);
        i += n;
        advance(n * kVideoMemoryCost);
        continue;
      }
    }
    // This store alone: RAM below or above the window, a video byte outside
    // it, or a segment that starts below it.
    stores.store_one(*this, seg, i);
    ++i;
  }
}

void Machine::batch_in_stretches(std::uint16_t seg, std::uint32_t count, const StoreBatch& batch) {
  store_in_stretches(seg, count, BatchStores{batch});
}

void Machine::fill32_in_stretches(std::uint16_t seg, std::uint16_t off, std::uint32_t v, std::uint32_t count) {
  store_in_stretches(seg, count, Doublewords{off, v});
}

void Machine::write8_run(std::uint16_t seg, std::uint16_t off, const std::uint8_t* values, std::uint32_t count,
                         std::uint16_t stride) {
  StoreBatch run;
  run.offset = off;
  run.stride = stride;
  run.values = values;
  store_batch(seg, count, run);
}

void Machine::fill8(std::uint16_t seg, std::uint16_t off, std::uint8_t value, std::uint32_t count,
                    std::uint16_t stride) {
  StoreBatch run;
  run.offset = off;
  run.stride = stride;
  run.fill = value;
  store_batch(seg, count, run);
}

void Machine::write8_run_twice(std::uint16_t seg, std::uint16_t off, const std::uint8_t* values, std::uint32_t count,
                               std::uint16_t second, std::uint16_t stride) {
  StoreBatch pairs;
  pairs.shape = StoreBatch::Shape::pairs;
  pairs.offset = off;
  pairs.stride = stride;
  pairs.second = second;
  pairs.values = values;
  store_batch(seg, 2 * count, pairs);
}

void Machine::write8_list(std::uint16_t seg, const ByteStore* stores, std::uint32_t count, std::uint16_t base) {
  StoreBatch list;
  list.shape = StoreBatch::Shape::list;
  list.offset = base;
  list.list = stores;
  store_batch(seg, count, list);
}

}  // namespace pc
