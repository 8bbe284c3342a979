// Batches of byte stores: the stores of a row, a column or any list as one
// call, each one exactly as write8() would do it.
#include <algorithm>
#include <cstring>

#include "platform/core/machine.h"

namespace pc {

namespace {

// Stores from..from+n-1 of a batch whose segment the shortcut covers whole,
// `window` being the segment's first byte as an offset into the window.
template <class StoreAt, class Put>
void put_stretch(std::uint32_t from, std::uint32_t n, std::uint32_t window, StoreAt store_at, Put put) {
  for (std::uint32_t i = from; i < from + n; ++i) {
    const ByteStore st = store_at(i);
    put((window + st.offset) & 0xFFFF, st.value);
  }
}

// The same with the store of each layout and plane set spelled out, so the
// loop has no decision left in it but the one it cannot avoid.
template <class StoreAt>
void put_covered(const VideoStoreShortcut& s, std::uint32_t from, std::uint32_t n, std::uint32_t window,
                 StoreAt store_at) {
  std::uint8_t* const planes = s.planes;
  if (s.layout == VideoStoreShortcut::Layout::chain4) {
    // Byte o of the window is plane o & 3 at plane offset o & ~3.
    if (s.map_mask == 0x0F) {
      put_stretch(from, n, window, store_at,
                  [planes](std::uint32_t o, std::uint8_t v) { planes[((o & ~3u) << 2) | (o & 3)] = v; });
    } else {
      const std::uint32_t mask = s.map_mask;
      put_stretch(from, n, window, store_at, [planes, mask](std::uint32_t o, std::uint8_t v) {
        if ((mask >> (o & 3)) & 1) planes[((o & ~3u) << 2) | (o & 3)] = v;
      });
    }
  } else if (s.plane_bytes == 0xFFFFFFFFu) {
    put_stretch(from, n, window, store_at, [planes](std::uint32_t o, std::uint8_t v) {
      const std::uint32_t w = v * 0x01010101u;
      std::memcpy(planes + 4 * o, &w, 4);
    });
  } else {
    const std::uint32_t keep = ~s.plane_bytes, set = s.plane_bytes;
    put_stretch(from, n, window, store_at, [planes, keep, set](std::uint32_t o, std::uint8_t v) {
      std::uint32_t w;
      std::memcpy(&w, planes + 4 * o, 4);
      w = (w & keep) | ((v * 0x01010101u) & set);
      std::memcpy(planes + 4 * o, &w, 4);
    });
  }
}

}  // namespace

template <class StoreAt>
void Machine::store_batch(std::uint16_t seg, std::uint32_t count, StoreAt store_at) {
  const std::uint32_t base = std::uint32_t{seg} << 4;
  std::uint32_t i = 0;
  while (i < count) {
    // A stretch that needs no look at the device or the events: stores the
    // shortcut covers, each starting before the horizon and ending before the
    // next event is due. Nothing outside this loop runs during the stretch,
    // so the shortcut and the event time hold still (a copy: the planes'
    // bytes could otherwise be taken to overlap it).
    const VideoStoreShortcut s = memory_.video_shortcut();
    const Picos event_limit = next_event_ > kVideoMemoryCost ? next_event_ - kVideoMemoryCost : 0;
    const Picos limit = std::min(s.horizon, event_limit);
    const std::uint32_t window = base - s.first;
    if (s.size > 0 && window < s.size && window + 0xFFFF < s.size && base + 0xFFFF < Memory::kSize) {
      // The whole segment is in the window: the limit alone ends the stretch.
      // Store k of it happens at now + k * cost, which must be before the limit.
      const auto n = static_cast<std::uint32_t>(stores_before(now_, limit, count - i));
      if (n > 0) {
        put_covered(s, i, n, window, store_at);
        ++*s.generation;
        now_ += n * kVideoMemoryCost;
        i += n;
      }
    } else {
      Picos t = now_;
      std::uint8_t* const ram = memory_.ram(0);
      for (; i < count; ++i) {
        const ByteStore st = store_at(i);
        const std::uint32_t a = (base + st.offset) & (Memory::kSize - 1);
        if (!Memory::is_video(a)) {
          ram[a] = st.value;
          continue;
        }
        const std::uint32_t o = a - s.first;
        if (o >= s.size || t >= limit) break;
        Memory::put_through_shortcut(s, o, st.value);
        t += kVideoMemoryCost;
      }
      if (t != now_) {
        ++*s.generation;
        now_ = t;
      }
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
