#pragma once
// The batches of stores the Machine offers, as the store tests of the core
// and of the VGA make them: the stores a batch stands for in program order,
// and the batch made with one call or one store at a time.
#include <cstdint>
#include <vector>

#include "platform/core/machine.h"

namespace pc::testing {

// run: write8_run(); fill: fill8(); list: write8_list(); twice:
// write8_run_twice(), `count` stores (half as many values), the second of
// each `second` on; dwords: fill32() of `dword`, against write32() one at a
// time.
enum class BatchKind { run, fill, list, twice, dwords };

struct StoreBatch {
  BatchKind kind;
  std::uint16_t segment, offset, stride;
  std::uint32_t count;
  std::uint16_t second = 0;
  std::uint32_t dword = 0x8C4D2E17;
};

// What a test's batches store: values from a generator started at `seed`
// (`fill` for a fill), and for a list, offsets of `list_bits` bits of the
// generator from bit `list_shift` on, from the batch's offset.
struct BatchValues {
  std::uint32_t seed;
  std::uint8_t fill;
  unsigned list_shift, list_bits;
};

// The batch's stores in program order (for dwords, each doubleword's offset).
std::vector<ByteStore> stores_of(const StoreBatch& batch, const BatchValues& values);

// The batch's `stores` (from stores_of) with the one call of its kind.
void store_as_batch(Machine& m, const StoreBatch& batch, const BatchValues& values,
                    const std::vector<ByteStore>& stores);
// The same stores one at a time.
void store_one_at_a_time(Machine& m, const StoreBatch& batch, const std::vector<ByteStore>& stores);

}  // namespace pc::testing
