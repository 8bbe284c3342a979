// Batches of byte stores: the stores of a row, a column or any list as one
// call, each one exactly as write8() would do it.
#include <algorithm>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/core/machine.h"

namespace pc {

namespace {

// Where a byte the shortcut takes lands in its planes, decided once for a
// stretch of stores (the layout and the planes a write reaches hold still
// during it).
struct PlaneWrite {
  enum class Kind : std::uint8_t {
    chain4,       // byte o at plane o & 3, plane offset o & ~3, every plane on
    chain4_some,  // the same for the planes of `mask` only
    one_plane,    // unchained, one plane on: `planes` points at that plane's byte of offset 0
    all_planes,   // unchained, the byte in every plane
    some_planes,  // unchained, the byte in the planes whose bytes `mask` has
    no_plane,     // unchained, no plane on: the stores change nothing
  };
  Kind kind;
  std::uint8_t* planes;
  std::uint32_t mask;

  static PlaneWrite of(const VideoStoreShortcut& s) {
    if (s.layout == VideoStoreShortcut::Layout::chain4) {
      return (s.map_mask & 0x0F) == 0x0F ? PlaneWrite{Kind::chain4, s.planes, 0x0F}
                                         : PlaneWrite{Kind::chain4_some, s.planes, s.map_mask & 0x0Fu};
    }
    switch (s.plane_bytes) {
      case 0x00000000u: return {Kind::no_plane, s.planes, 0};
      case 0x000000FFu: return {Kind::one_plane, s.planes + 0, 0};
      case 0x0000FF00u: return {Kind::one_plane, s.planes + 1, 0};
      case 0x00FF0000u: return {Kind::one_plane, s.planes + 2, 0};
      case 0xFF000000u: return {Kind::one_plane, s.planes + 3, 0};
      case 0xFFFFFFFFu: return {Kind::all_planes, s.planes, 0};
      default: return {Kind::some_planes, s.planes, s.plane_bytes};
    }
  }
};

// Byte o of the window (o < 64 KB) in chain-4 addressing: its index in the planes.
constexpr std::uint32_t chain4_index(std::uint32_t o) { return ((o & ~3u) << 2) | (o & 3); }

void put_spread(std::uint8_t* p, std::uint8_t v) {
  const std::uint32_t w = v * 0x01010101u;
  std::memcpy(p, &w, 4);
}

void put_masked(std::uint8_t* p, std::uint8_t v, std::uint32_t mask) {
  std::uint32_t w;
  std::memcpy(&w, p, 4);
  w = (w & ~mask) | ((v * 0x01010101u) & mask);
  std::memcpy(p, &w, 4);
}

// n stores with `step` bytes between their places in the planes, the first
// at p: value(k) for store k, put(p, v) for one store.
template <class ValueAt, class Put>
void walk(std::uint8_t* p, std::ptrdiff_t step, std::uint32_t n, ValueAt value, Put put) {
  std::size_t k = 0;
  for (; k + 4 <= n; k += 4, p += 4 * step) {
    put(p, value(k));
    put(p + step, value(k + 1));
    put(p + 2 * step, value(k + 2));
    put(p + 3 * step, value(k + 3));
  }
  for (; k < n; ++k, p += step) put(p, value(k));
}

// Stores at plane offsets o, o + d, ..., o + (n - 1) * d, none of them
// wrapping (all within 0..FFFFh), value(k) for store k.
template <class ValueAt>
void put_straight(const PlaneWrite& w, std::uint32_t o, std::int32_t d, std::uint32_t n, ValueAt value) {
  using Kind = PlaneWrite::Kind;
  const std::ptrdiff_t unchained_step = std::ptrdiff_t{d} * 4;
  switch (w.kind) {
    case Kind::one_plane:
      walk(w.planes + 4 * std::size_t{o}, unchained_step, n, value, [](std::uint8_t* p, std::uint8_t v) { *p = v; });
      return;
    case Kind::all_planes:
      walk(w.planes + 4 * std::size_t{o}, unchained_step, n, value, put_spread);
      return;
    case Kind::some_planes:
      walk(w.planes + 4 * std::size_t{o}, unchained_step, n, value,
           [mask = w.mask](std::uint8_t* p, std::uint8_t v) { put_masked(p, v, mask); });
      return;
    case Kind::no_plane:
      return;
    case Kind::chain4:
    case Kind::chain4_some:
      if ((d & 3) == 0) {
        // Every store in the same plane, plane offsets d apart.
        if (w.kind == Kind::chain4_some && !((w.mask >> (o & 3)) & 1)) return;
        walk(w.planes + chain4_index(o), unchained_step, n, value, [](std::uint8_t* p, std::uint8_t v) { *p = v; });
        return;
      }
      if (w.kind == Kind::chain4 && d == 1) {
        // A row: four bytes from an aligned offset on are one plane offset,
        // byte b in plane b, 16 bytes of the planes a group.
        std::size_t k = 0;
        for (; k < n && ((o + k) & 3) != 0; ++k) w.planes[chain4_index(static_cast<std::uint32_t>(o + k))] = value(k);
        std::uint8_t* p = w.planes + 4 * (o + k);
        for (; k + 4 <= n; k += 4, p += 16) {
          const std::uint8_t group[4] = {value(k), value(k + 1), value(k + 2), value(k + 3)};
          std::memcpy(p, group, 4);
        }
        for (; k < n; ++k) w.planes[chain4_index(static_cast<std::uint32_t>(o + k))] = value(k);
        return;
      }
      for (std::uint32_t k = 0; k < n; ++k) {
        const std::uint32_t at = o + static_cast<std::uint32_t>(static_cast<std::int32_t>(k) * d);
        if (w.kind == Kind::chain4 || ((w.mask >> (at & 3)) & 1)) w.planes[chain4_index(at)] = value(k);
      }
      return;
  }
}

// Stores at plane offsets o + k * d (k < n), each wrapped at 64 KB: the run
// in stretches that do not wrap.
template <class ValueAt>
void put_strided(const PlaneWrite& w, std::uint32_t o, std::int32_t d, std::uint32_t n, ValueAt value) {
  std::uint32_t from = 0;
  while (from < n) {
    const std::int64_t last = std::int64_t{o} + std::int64_t{d} * (n - from - 1);
    std::uint32_t m = n - from;
    if (last > 0xFFFF) {
      m = static_cast<std::uint32_t>((0x10000 - o + d - 1) / d);  // offsets up to FFFFh
    } else if (last < 0) {
      m = o / static_cast<std::uint32_t>(-d) + 1;  // offsets down to 0
    }
    put_straight(w, o, d, m, [&](std::size_t k) { return value(from + k); });
    o = (o + static_cast<std::uint32_t>(d) * m) & 0xFFFF;
    from += m;
  }
}

// The stores of a row or column: off + i * stride, values from value(i).
template <class ValueAt>
struct StridedStores {
  std::uint16_t off;
  std::uint16_t stride;
  ValueAt value;

  ByteStore at(std::uint32_t i) const { return {static_cast<std::uint16_t>(off + i * stride), value(i)}; }
  // Stores from..from+n-1 into the planes, `window` being the segment's
  // first byte as an offset into the window.
  void put(const PlaneWrite& w, std::uint32_t window, std::uint32_t from, std::uint32_t n) const {
    const std::uint32_t o = (window + at(from).offset) & 0xFFFF;
    put_strided(w, o, static_cast<std::int16_t>(stride), n, [&](std::size_t k) { return value(std::size_t{from} + k); });
  }
  // How many of stores from..from+n-1, from the first on, have offsets below
  // `end` (the ones after the offsets wrap are not counted).
  std::uint32_t below(std::uint32_t from, std::uint32_t n, std::uint32_t end) const {
    const std::uint32_t o = at(from).offset;
    if (n == 0 || o >= end) return 0;
    const std::int32_t d = static_cast<std::int16_t>(stride);
    const std::int64_t last = std::int64_t{o} + std::int64_t{d} * (n - 1);
    if (last >= end) return static_cast<std::uint32_t>((end - o + static_cast<std::uint32_t>(d) - 1) / d);
    if (last < 0) return o / static_cast<std::uint32_t>(-d) + 1;  // offsets down to 0
    return n;
  }
};

template <class ValueAt>
StridedStores<ValueAt> strided(std::uint16_t off, std::uint16_t stride, ValueAt value) {
  return {off, stride, value};
}

// each(put_one) with put_one(o, v) the store of v at plane offset o (o <=
// FFFFh) for the way `w` writes, chosen once for all the stores `each` makes.
template <class Each>
void with_plane_store(const PlaneWrite& w, Each each) {
  using Kind = PlaneWrite::Kind;
  std::uint8_t* const planes = w.planes;
  switch (w.kind) {
    case Kind::one_plane:
      each([planes](std::uint32_t o, std::uint8_t v) { planes[4 * std::size_t{o}] = v; });
      return;
    case Kind::all_planes:
      each([planes](std::uint32_t o, std::uint8_t v) { put_spread(planes + 4 * std::size_t{o}, v); });
      return;
    case Kind::some_planes:
      each([planes, mask = w.mask](std::uint32_t o, std::uint8_t v) { put_masked(planes + 4 * std::size_t{o}, v, mask); });
      return;
    case Kind::no_plane:
      return;
    case Kind::chain4:
      each([planes](std::uint32_t o, std::uint8_t v) { planes[chain4_index(o)] = v; });
      return;
    case Kind::chain4_some:
      each([planes, mask = w.mask](std::uint32_t o, std::uint8_t v) {
        if ((mask >> (o & 3)) & 1) planes[chain4_index(o)] = v;
      });
      return;
  }
}

// Any stores at any offsets from `base` on.
struct ListedStores {
  const ByteStore* stores;
  std::uint16_t base;

  ByteStore at(std::uint32_t i) const { return {static_cast<std::uint16_t>(base + stores[i].offset), stores[i].value}; }
  void put(const PlaneWrite& w, std::uint32_t window, std::uint32_t from, std::uint32_t n) const {
    const ByteStore* const list = stores + from;
    const std::uint32_t shift = (window + base) & 0xFFFF;
    auto each = [&](auto put_one) {
      if (shift == 0) {
        // The segment starts a plane offset 0: the offsets are the plane offsets.
        const ByteStore* p = list;
        const ByteStore* const end = list + n;
        for (; end - p >= 4; p += 4) {
          put_one(p[0].offset, p[0].value);
          put_one(p[1].offset, p[1].value);
          put_one(p[2].offset, p[2].value);
          put_one(p[3].offset, p[3].value);
        }
        for (; p != end; ++p) put_one(p->offset, p->value);
      } else {
        for (std::uint32_t k = 0; k < n; ++k) put_one((shift + list[k].offset) & 0xFFFF, list[k].value);
      }
    };
    with_plane_store(w, each);
  }
  std::uint32_t below(std::uint32_t from, std::uint32_t n, std::uint32_t end) const {
    std::uint32_t k = 0;
    while (k < n && at(from + k).offset < end) ++k;
    return k;
  }
};


// A row stored twice over: store 2i is value(i) at off + i * stride, store
// 2i + 1 the same value at that offset + second.
struct PairedStores {
  std::uint16_t off;
  std::uint16_t stride;
  std::uint16_t second;
  const std::uint8_t* values;

  std::uint8_t value(std::uint32_t i) const { return values[i]; }

  ByteStore at(std::uint32_t j) const {
    const std::uint32_t i = j >> 1;
    const std::uint32_t o = off + i * stride + ((j & 1) ? second : 0u);
    return {static_cast<std::uint16_t>(o), value(i)};
  }
  void put(const PlaneWrite& w, std::uint32_t window, std::uint32_t from, std::uint32_t n) const {
    with_plane_store(w, [&](auto put_one) {
      const std::uint32_t end = from + n;
      std::uint32_t j = from;
      std::uint32_t i = j >> 1;
      // Offsets kept unwrapped, each wrapped at 64 KB where it is stored.
      std::uint32_t o = window + off + i * stride;
      if (j & 1) {  // the stretch starts with the second store of a value
        put_one((o + second) & 0xFFFF, value(i));
        ++j, ++i, o += stride;
      }
      const std::uint32_t pairs = (end - j) / 2;
      if (pairs > 0 && put_pairs_straight(w, o, pairs, i)) {
        j += 2 * pairs;
        i += pairs;
        o += pairs * stride;
      }
      for (; j + 2 <= end; j += 2, ++i, o += stride) {
        const std::uint8_t v = value(i);
        put_one(o & 0xFFFF, v);
        put_one((o + second) & 0xFFFF, v);
      }
      if (j < end) put_one(o & 0xFFFF, value(i));  // the first store of a value ends it
    });
  }
  // The values i..i+pairs-1 at both their offsets when neither run of
  // offsets (from o and from o + second) wraps at 64 KB and the planes are
  // unchained: two pointers that step through the planes together. False
  // (nothing stored) otherwise.
  bool put_pairs_straight(const PlaneWrite& w, std::uint32_t o, std::uint32_t pairs, std::uint32_t i) const {
    using Kind = PlaneWrite::Kind;
    if (w.kind != Kind::one_plane && w.kind != Kind::all_planes && w.kind != Kind::some_planes) return false;
    const std::int64_t span = std::int64_t{static_cast<std::int16_t>(stride)} * (pairs - 1);
    const std::int64_t a = o & 0xFFFF;
    const std::int64_t b = (o + second) & 0xFFFF;
    if (std::min(a, b) + std::min<std::int64_t>(span, 0) < 0 || std::max(a, b) + std::max<std::int64_t>(span, 0) > 0xFFFF)
      return false;
    const std::ptrdiff_t step = std::ptrdiff_t{static_cast<std::int16_t>(stride)} * 4;
    auto walk_pairs = [&](auto put) {
      std::uint8_t* p = w.planes + 4 * a;
      std::uint8_t* q = w.planes + 4 * b;
      std::uint32_t k = 0;
#if defined(__SSE2__)
      if (w.kind == Kind::all_planes && stride == 1 && (a == b || a + 4 <= b || b + 4 <= a)) {
        // Four values a step, each spread over its four planes: 16 bytes at
        // each of the two places. The two places lie 4 or more plane offsets
        // apart (or are one), so a byte both write ends with the same value
        // as stored pair by pair.
        for (; k + 4 <= pairs; k += 4, p += 16, q += 16) {
          std::uint32_t four;
          std::memcpy(&four, values + i + k, 4);
          __m128i x = _mm_cvtsi32_si128(static_cast<int>(four));
          x = _mm_unpacklo_epi8(x, x);
          x = _mm_unpacklo_epi16(x, x);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(q), x);
        }
      }
#endif
      for (; k < pairs; ++k, p += step, q += step) {
        const std::uint8_t v = values[i + k];
        put(p, v);
        put(q, v);
      }
    };
    switch (w.kind) {
      case Kind::one_plane: walk_pairs([](std::uint8_t* p, std::uint8_t v) { *p = v; }); break;
      case Kind::all_planes: walk_pairs(put_spread); break;
      default: walk_pairs([mask = w.mask](std::uint8_t* p, std::uint8_t v) { put_masked(p, v, mask); }); break;
    }
    return true;
  }
  std::uint32_t below(std::uint32_t from, std::uint32_t n, std::uint32_t end) const {
    std::uint32_t k = 0;
    while (k < n && at(from + k).offset < end) ++k;
    return k;
  }
};

}  // namespace

template <class Stores>
void Machine::store_batch(std::uint16_t seg, std::uint32_t count, const Stores& stores) {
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
    if (s.size > 0 && window < s.size && base + 0xFFFF < Memory::kSize) {
      // The segment starts in the window, its offsets below `covered` in
      // it (all of them, often): these and the limit end the stretch.
      // Store k of it happens at now + k * cost, which must be before the limit.
      const std::uint32_t covered = std::min<std::uint32_t>(0x10000, s.size - window);
      auto n = static_cast<std::uint32_t>(stores_before(now_, limit, count - i));
      if (covered < 0x10000) n = stores.below(i, n, covered);
      if (n > 0) {
        stores.put(PlaneWrite::of(s), window, i, n);
        ++*s.generation;
        now_ += n * kVideoMemoryCost;
        i += n;
      }
      if (i == count) return;
    }
    // One store at a time up to one that the shortcut does not take (or
    // the limit): RAM below or above the window, video bytes outside it.
    Picos t = now_;
    std::uint8_t* const ram = memory_.ram(0);
    for (; i < count; ++i) {
      const ByteStore st = stores.at(i);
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
    if (i == count) return;
    // This store has the device or an event (and so perhaps an interrupt
    // handler) on its way; afterwards the shortcut and the events are looked
    // at again.
    const ByteStore st = stores.at(i);
    write8_through((base + st.offset) & (Memory::kSize - 1), st.value);
    ++i;
  }
}

void Machine::write8_run(std::uint16_t seg, std::uint16_t off, const std::uint8_t* values, std::uint32_t count,
                         std::uint16_t stride) {
  store_batch(seg, count, strided(off, stride, [values](std::size_t i) { return values[i]; }));
}

void Machine::fill8(std::uint16_t seg, std::uint16_t off, std::uint8_t value, std::uint32_t count,
                    std::uint16_t stride) {
  store_batch(seg, count, strided(off, stride, [value](std::size_t) { return value; }));
}

void Machine::write8_run_twice(std::uint16_t seg, std::uint16_t off, const std::uint8_t* values, std::uint32_t count,
                               std::uint16_t second, std::uint16_t stride) {
  store_batch(seg, 2 * count, PairedStores{off, stride, second, values});
}

void Machine::write8_list(std::uint16_t seg, const ByteStore* stores, std::uint32_t count, std::uint16_t base) {
  store_batch(seg, count, ListedStores{stores, base});
}

}  // namespace pc
