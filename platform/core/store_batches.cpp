// Batches of byte stores: the stores of a row, a column or any list as one
// call, each one exactly as write8() would do it.
#include <algorithm>

#include "platform/core/machine.h"

namespace pc {

template <class StoreAt>
void Machine::store_batch(std::uint16_t seg, std::uint32_t count, StoreAt store_at) {
  const std::uint32_t base = std::uint32_t{seg} << 4;
  std::uint32_t i = 0;
  while (i < count) {
    // A stretch that needs no look at the device or the events: stores the
    // shortcut covers, each starting before the horizon and ending before the
    // next event is due. Nothing outside this loop runs during the stretch,
    // so the shortcut and the event time hold still.
    const VideoStoreShortcut& s = memory_.video_shortcut();
    const Picos event_limit = next_event_ > kVideoMemoryCost ? next_event_ - kVideoMemoryCost : 0;
    const Picos limit = std::min(s.horizon, event_limit);
    Picos t = now_;
    const Picos start = t;
    for (; i < count; ++i) {
      const ByteStore st = store_at(i);
      const std::uint32_t a = (base + st.offset) & (Memory::kSize - 1);
      if (!Memory::is_video(a)) {
        *memory_.ram(a) = st.value;
        continue;
      }
      const std::uint32_t o = a - s.first;
      if (o >= s.size || t >= limit) break;
      Memory::put_through_shortcut(s, o, st.value);
      t += kVideoMemoryCost;
    }
    if (t != start) {
      ++*s.generation;
      now_ = t;
    }
    if (i == count) return;
    // This store has the device or an event (and so perhaps an interrupt
    // handler) on its way; afterwards the shortcut and the events are looked
    // at again.
    const ByteStore st = store_at(i);
    write8_through((base + st.offset) & (Memory::kSize - 1), st.value);
    ++i;
  }
}

void Machine::write8_run(std::uint16_t seg, std::uint16_t off, const std::uint8_t* values, std::uint32_t count,
                         std::uint16_t stride) {
  store_batch(seg, count, [=](std::uint32_t i) {
    return ByteStore{static_cast<std::uint16_t>(off + i * stride), values[i]};
  });
}

void Machine::fill8(std::uint16_t seg, std::uint16_t off, std::uint8_t value, std::uint32_t count,
                    std::uint16_t stride) {
  store_batch(seg, count, [=](std::uint32_t i) { return ByteStore{static_cast<std::uint16_t>(off + i * stride), value}; });
}

void Machine::write8_list(std::uint16_t seg, const ByteStore* stores, std::uint32_t count) {
  store_batch(seg, count, [=](std::uint32_t i) { return stores[i]; });
}

}  // namespace pc
