/*
 * Expands a batch description into its single stores, then carries it out either with the one
 * Machine call of its kind or store by store, so that a test can compare the effects. stores_of()
 * must come first, and both other functions need its result for the same batch. Offsets are cut to
 * 16 bits and so wrap within the segment.
 */
#include "tests/platform/support/store_batches.h"

namespace pc::testing {

std::vector<ByteStore> stores_of(const StoreBatch& batch, const BatchValues& values) {
  std::vector<ByteStore> out;
  std::uint32_t x = values.seed;
  // Four bits give a mask of 15; list_bits must stay below 32 for the shift to be defined.
  const std::uint32_t list_mask = (1u << values.list_bits) - 1;
  for (std::uint32_t i = 0; i < batch.count; ++i) {
    if (batch.kind == BatchKind::twice) {
      // The generator moves once per pair, so both stores share a value. With offset 100h, stride
      // 2 and second 8 the order is 100h, 108h, 102h, 10Ah.
      if (i % 2 == 0) x = x * 1664525u + 1013904223u;
      const auto at = static_cast<std::uint16_t>(batch.offset + (i / 2) * batch.stride + (i % 2 ? batch.second : 0));
      out.push_back({at, static_cast<std::uint8_t>(x >> 24)});
      continue;
    }
    x = x * 1664525u + 1013904223u;
    const std::uint32_t step = batch.kind == BatchKind::dwords ? 4 : batch.stride;
    const auto offset = static_cast<std::uint16_t>(batch.kind == BatchKind::list
                                                       ? batch.offset + ((x >> values.list_shift) & list_mask)
                                                       : batch.offset + i * step);
    // For dwords this byte goes unused; the value written is batch.dword.
    out.push_back({offset, static_cast<std::uint8_t>(batch.kind == BatchKind::fill ? values.fill : x >> 24)});
  }
  return out;
}

void store_as_batch(Machine& m, const StoreBatch& batch, const BatchValues& values,
                    const std::vector<ByteStore>& stores) {
  std::vector<std::uint8_t> run;  // the values the stores make, each once
  const std::size_t step = batch.kind == BatchKind::twice ? 2 : 1;
  for (std::size_t i = 0; i < stores.size(); i += step) run.push_back(stores[i].value);
  switch (batch.kind) {
    case BatchKind::run: m.write8_run(batch.segment, batch.offset, run.data(), batch.count, batch.stride); break;
    case BatchKind::fill: m.fill8(batch.segment, batch.offset, values.fill, batch.count, batch.stride); break;
    case BatchKind::list: {
      // The stores from the batch's offset on, which the call adds back.
      std::vector<ByteStore> from_offset = stores;
      // The subtraction wraps too: offset FFF0h and a store at 0010h give 0020h.
      for (ByteStore& s : from_offset) s.offset = static_cast<std::uint16_t>(s.offset - batch.offset);
      m.write8_list(batch.segment, from_offset.data(), static_cast<std::uint32_t>(from_offset.size()), batch.offset);
      break;
    }
    case BatchKind::twice:
      m.write8_run_twice(batch.segment, batch.offset, run.data(), batch.count / 2, batch.second, batch.stride);
      break;
    case BatchKind::dwords: m.fill32(batch.segment, batch.offset, batch.dword, batch.count); break;
  }
}

void store_one_at_a_time(Machine& m, const StoreBatch& batch, const std::vector<ByteStore>& stores) {
  for (const ByteStore& s : stores) {
    if (batch.kind == BatchKind::dwords) m.write32(batch.segment, s.offset, batch.dword);
    else m.write8(batch.segment, s.offset, s.value);
  }
}

}  // namespace pc::testing
