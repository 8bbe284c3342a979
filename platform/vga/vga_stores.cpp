// Every CPU store into the four planes: the way a byte enters them in each
// write layout, and the shapes of the machine's store batches walked through
// the planes in those ways.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/vga/vga.h"

namespace pc {

namespace {

using Shape = StoreBatch::Shape;
using vga::plane_bytes;

constexpr std::uint32_t kEveryPlane = 0x01010101u;

std::uint8_t rotate_right(std::uint8_t v, int n) {
  return static_cast<std::uint8_t>((v >> n) | (v << ((8 - n) & 7)));
}

// Byte o of the window (o < 64 KB) in chain-4 addressing: its index in the planes.
constexpr std::uint32_t chain4_index(std::uint32_t o) { return ((o & ~3u) << 2) | (o & 3); }

// The plain ways into the planes: put(o, v) stores v as the CPU byte at
// window offset o (below 10000h). Unchained, the byte goes to plane offset o
// of each plane it reaches, the four bytes from place(o) on, and at(p, v)
// stores it there.
struct Chain4 {
  std::uint8_t* planes;
  void operator()(std::uint32_t o, std::uint8_t v) const { planes[chain4_index(o)] = v; }
};

struct Chain4Some {
  std::uint8_t* planes;
  std::uint32_t mask;  // the planes a store reaches, one bit each
  bool reaches(std::uint32_t o) const { return (mask >> (o & 3)) & 1; }
  void operator()(std::uint32_t o, std::uint8_t v) const {
    if (reaches(o)) planes[chain4_index(o)] = v;
  }
};

struct OnePlane {
  std::uint8_t* plane;  // the plane's byte at plane offset 0
  std::uint8_t* place(std::uint32_t o) const { return plane + 4 * std::size_t{o}; }
  void at(std::uint8_t* p, std::uint8_t v) const { *p = v; }
  void operator()(std::uint32_t o, std::uint8_t v) const { at(place(o), v); }
};

struct AllPlanes {
  std::uint8_t* planes;
  std::uint8_t* place(std::uint32_t o) const { return planes + 4 * std::size_t{o}; }
  void at(std::uint8_t* p, std::uint8_t v) const {
    const std::uint32_t w = v * 0x01010101u;
    std::memcpy(p, &w, 4);
  }
  void operator()(std::uint32_t o, std::uint8_t v) const { at(place(o), v); }
};

struct SomePlanes {
  std::uint8_t* planes;
  std::uint32_t mask;  // FFh in the byte of each plane a store reaches
  std::uint8_t* place(std::uint32_t o) const { return planes + 4 * std::size_t{o}; }
  void at(std::uint8_t* p, std::uint8_t v) const {
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    w = (w & ~mask) | ((v * 0x01010101u) & mask);
    std::memcpy(p, &w, 4);
  }
  void operator()(std::uint32_t o, std::uint8_t v) const { at(place(o), v); }
};

template <class Put>
constexpr bool kUnchained = requires(const Put& put, std::uint8_t* p) {
  put.place(0u);
  put.at(p, std::uint8_t{0});
};
template <class Put>
constexpr bool kChain4 = std::is_same_v<Put, Chain4> || std::is_same_v<Put, Chain4Some>;

// n stores with `step` bytes between their places in the planes, the first
// at p: value(k) for store k, at(p, v) for one store.
template <class ValueAt, class At>
void walk(std::uint8_t* p, std::ptrdiff_t step, std::uint32_t n, ValueAt value, At at) {
  std::size_t k = 0;
  for (; k + 4 <= n; k += 4, p += 4 * step) {
    at(p, value(k));
    at(p + step, value(k + 1));
    at(p + 2 * step, value(k + 2));
    at(p + 3 * step, value(k + 3));
  }
  for (; k < n; ++k, p += step) at(p, value(k));
}

// Stores at window offsets o, o + d, ..., o + (n - 1) * d, none of them
// wrapping (all within 0..FFFFh), value(k) for store k.
template <class Put, class ValueAt>
void put_straight(const Put& put, std::uint32_t o, std::int32_t d, std::uint32_t n, ValueAt value) {
  const std::ptrdiff_t unchained_step = std::ptrdiff_t{d} * 4;
  if constexpr (kUnchained<Put>) {
    walk(put.place(o), unchained_step, n, value, [put](std::uint8_t* p, std::uint8_t v) { put.at(p, v); });
    return;
  } else if constexpr (kChain4<Put>) {
    if ((d & 3) == 0) {
      // Every store in the same plane, plane offsets d apart.
      if constexpr (std::is_same_v<Put, Chain4Some>) {
        if (!put.reaches(o)) return;
      }
      walk(put.planes + chain4_index(o), unchained_step, n, value, [](std::uint8_t* p, std::uint8_t v) { *p = v; });
      return;
    }
    if constexpr (std::is_same_v<Put, Chain4>) {
      if (d == 1) {
        // A row: four bytes from an aligned offset on are one plane offset,
        // byte b in plane b, 16 bytes of the planes a group.
        std::uint8_t* const planes = put.planes;
        std::size_t k = 0;
        for (; k < n && ((o + k) & 3) != 0; ++k) planes[chain4_index(static_cast<std::uint32_t>(o + k))] = value(k);
        std::uint8_t* p = planes + 4 * (o + k);
        for (; k + 4 <= n; k += 4, p += 16) {
          const std::uint8_t group[4] = {value(k), value(k + 1), value(k + 2), value(k + 3)};
          std::memcpy(p, group, 4);
        }
        for (; k < n; ++k) planes[chain4_index(static_cast<std::uint32_t>(o + k))] = value(k);
        return;
      }
    }
  }
  for (std::uint32_t k = 0; k < n; ++k) put(o + static_cast<std::uint32_t>(static_cast<std::int32_t>(k) * d), value(k));
}

// A run's stores at window offsets o + k * d (k < n), each wrapped at 64 KB:
// the run in stretches that do not wrap.
template <class Put, class ValueAt>
void put_run(const Put& put, std::uint32_t o, std::int32_t d, std::uint32_t n, ValueAt value) {
  std::uint32_t from = 0;
  while (from < n) {
    const std::uint32_t m = run_stores_within(o, d, n - from, 0x10000);
    put_straight(put, o, d, m, [&](std::size_t k) { return value(from + k); });
    o = (o + static_cast<std::uint32_t>(d) * m) & 0xFFFF;
    from += m;
  }
}

// The values i .. i + pairs - 1 of a pair batch at both their offsets, from
// window offset o on, when neither run of offsets (from o and from o +
// second) wraps at 64 KB: two pointers that step through the planes
// together. False (nothing stored) otherwise.
template <class Put>
bool put_pairs_straight(const Put& put, const std::uint8_t* values, std::uint16_t stride, std::uint16_t second,
                        std::uint32_t o, std::uint32_t pairs, std::uint32_t i) {
  const std::int64_t span = std::int64_t{static_cast<std::int16_t>(stride)} * (pairs - 1);
  const std::int64_t a = o & 0xFFFF;
  const std::int64_t b = (o + second) & 0xFFFF;
  if (std::min(a, b) + std::min<std::int64_t>(span, 0) < 0 || std::max(a, b) + std::max<std::int64_t>(span, 0) > 0xFFFF)
    return false;
  const std::ptrdiff_t step = std::ptrdiff_t{static_cast<std::int16_t>(stride)} * 4;
  std::uint8_t* p = put.place(static_cast<std::uint32_t>(a));
  std::uint8_t* q = put.place(static_cast<std::uint32_t>(b));
  std::uint32_t k = 0;
#if defined(__SSE2__)
  if constexpr (std::is_same_v<Put, AllPlanes>) {
    if (stride == 1 && (a == b || a + 4 <= b || b + 4 <= a)) {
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
  }
#endif
  for (; k < pairs; ++k, p += step, q += step) {
    const std::uint8_t v = values[i + k];
    put.at(p, v);
    put.at(q, v);
  }
  return true;
}

// Stores j .. end - 1 of a pair batch; window offset o: where the first of
// them (or the value it belongs to) goes, kept unwrapped and wrapped at
// 64 KB where stored.
template <class Put>
void put_pairs(const Put& put, const StoreBatch& batch, std::uint32_t o, std::uint32_t j, std::uint32_t end) {
  const std::uint8_t* const values = batch.values;
  const std::uint8_t fill = batch.fill;
  const std::uint16_t stride = batch.stride;
  const std::uint16_t second = batch.second;
  auto value = [values, fill](std::uint32_t i) { return values ? values[i] : fill; };
  std::uint32_t i = j >> 1;
  if (j & 1) {  // the stretch starts with the second store of a value
    put((o + second) & 0xFFFF, value(i));
    ++j, ++i, o += stride;
  }
  if constexpr (kUnchained<Put>) {
    const std::uint32_t pairs = (end - j) / 2;
    if (pairs > 0 && values && put_pairs_straight(put, values, stride, second, o, pairs, i)) {
      j += 2 * pairs;
      i += pairs;
      o += pairs * stride;
    }
  }
  for (; j + 2 <= end; j += 2, ++i, o += stride) {
    const std::uint8_t v = value(i);
    put(o & 0xFFFF, v);
    put((o + second) & 0xFFFF, v);
  }
  if (j < end) put(o & 0xFFFF, value(i));  // the first store of a value ends it
}

// n stores of a list; `shift`: where the offsets count from in the planes' 64 KB.
template <class Put>
void put_list(const Put& put, const ByteStore* list, std::uint32_t n, std::uint32_t shift) {
  if (shift == 0) {
    // The offsets count from plane offset 0: they are the plane offsets.
    const ByteStore* p = list;
    const ByteStore* const end = list + n;
    for (; end - p >= 4; p += 4) {
      put(p[0].offset, p[0].value);
      put(p[1].offset, p[1].value);
      put(p[2].offset, p[2].value);
      put(p[3].offset, p[3].value);
    }
    for (; p != end; ++p) put(p->offset, p->value);
  } else {
    for (std::uint32_t k = 0; k < n; ++k) put((shift + list[k].offset) & 0xFFFF, list[k].value);
  }
}

// n doublewords of v from window offset o on, one after another.
template <class Put>
[[gnu::always_inline]] inline void put_doublewords(const Put& put, std::uint32_t o, std::uint32_t v, std::uint32_t n) {
  // Four plane offsets hold 16 bytes of the planes; a run that does not wrap
  // at 64 KB is one stretch of them.
  const bool no_wrap = (o & 0xFFFF) + 4 * n <= 0x10000;
  if constexpr (std::is_same_v<Put, Chain4>) {
    if ((o & 3) == 0) {
      // An aligned doubleword is one plane offset, byte b in plane b.
      std::uint8_t* const planes = put.planes;
      if (no_wrap) {
        std::uint8_t* const first = planes + (o & 0xFFFF) * 4;
        for (std::uint32_t i = 0; i < n; ++i) std::memcpy(first + 16 * i, &v, 4);
      } else {
        for (std::uint32_t i = 0; i < n; ++i) std::memcpy(planes + ((o + 4 * i) & 0xFFFF) * 4, &v, 4);
      }
      return;
    }
  } else if constexpr (std::is_same_v<Put, AllPlanes>) {
    if (no_wrap) {
      // Byte b of the doubleword fills all four planes at the b-th of its
      // offsets: the 16 bytes of one doubleword are each byte four times.
      std::uint8_t* const first = put.place(o & 0xFFFF);
#if defined(__SSE2__)
      __m128i x = _mm_cvtsi32_si128(static_cast<int>(v));
      x = _mm_unpacklo_epi8(x, x);
      x = _mm_unpacklo_epi16(x, x);
      for (std::uint32_t i = 0; i < n; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(first + 16 * i), x);
#else
      const std::uint64_t low = (v & 0xFF) * 0x01010101u | std::uint64_t{(v >> 8) & 0xFF} * 0x0101010100000000u;
      const std::uint64_t high = ((v >> 16) & 0xFF) * 0x01010101u | std::uint64_t{v >> 24} * 0x0101010100000000u;
      for (std::uint32_t i = 0; i < n; ++i) {
        std::memcpy(first + 16 * i, &low, 8);
        std::memcpy(first + 16 * i + 8, &high, 8);
      }
#endif
      return;
    }
  }
  for (std::uint32_t i = 0; i < n; ++i)
    for (std::uint32_t b = 0; b < 4; ++b) put((o + 4 * i + b) & 0xFFFF, static_cast<std::uint8_t>(v >> (8 * b)));
}

template <class Put>
void put_stretch(const Put& put, const StoreStretch& s) {
  const StoreBatch& batch = s.batch;
  switch (batch.shape) {
    case Shape::run: {
      const std::uint32_t o = s.window_offset(0) & 0xFFFF;
      const std::int32_t d = static_cast<std::int16_t>(batch.stride);
      const std::uint32_t first = s.first;
      if (const std::uint8_t* const values = batch.values) {
        put_run(put, o, d, s.count, [values, first](std::size_t k) { return values[first + k]; });
      } else {
        put_run(put, o, d, s.count, [fill = batch.fill](std::size_t) { return fill; });
      }
      return;
    }
    case Shape::pairs:
      put_pairs(put, batch, s.segment + batch.offset + (s.first >> 1) * batch.stride, s.first, s.first + s.count);
      return;
    case Shape::list:
      put_list(put, batch.list + s.first, s.count, (s.segment + batch.offset) & 0xFFFF);
      return;
  }
}

}  // namespace

// The value each plane would receive from a CPU byte before the map mask.
std::uint32_t Vga::write_data(std::uint8_t value) const {
  std::uint32_t bit_mask = gc_.bit_mask() * kEveryPlane;
  std::uint32_t set_reset = plane_bytes(gc_.set_reset());
  std::uint32_t data;
  switch (gc_.write_mode()) {
    case 0: {  // rotate, set/reset on the enabled planes, logic, bit mask
      std::uint32_t rotated = rotate_right(value, gc_.rotate_count()) * kEveryPlane;
      std::uint32_t enabled = plane_bytes(gc_.enable_set_reset());
      data = (rotated & ~enabled) | (set_reset & enabled);
      break;
    }
    case 1:  // the latches as they are
      return latch_;
    case 2:  // bit p of the byte fills plane p
      data = plane_bytes(value & 0x0F);
      break;
    default: {  // 3: set/reset through the rotated byte ANDed with the bit mask
      std::uint32_t rotated = rotate_right(value, gc_.rotate_count()) * kEveryPlane;
      bit_mask &= rotated;
      data = set_reset;
      break;
    }
  }
  switch (gc_.logical_function()) {
    case 1: data &= latch_; break;
    case 2: data |= latch_; break;
    case 3: data ^= latch_; break;
    default: break;
  }
  return (data & bit_mask) | (latch_ & ~bit_mask);
}

void Vga::write_through_card(std::uint32_t offset, std::uint8_t value) {
  std::uint32_t planes;
  std::uint32_t plane_offset;
  if (seq_.chain4()) {
    planes = 1u << (offset & 3);
    plane_offset = offset & ~3u;
  } else if (!seq_.odd_even_disabled()) {
    planes = (offset & 1) ? 0xAu : 0x5u;
    plane_offset = offset & ~1u;
  } else {
    planes = 0xF;
    plane_offset = offset;
  }
  planes &= seq_.map_mask();
  if (planes == 0) return;
  std::uint32_t data = simple_write_ ? value * kEveryPlane : write_data(value);
  std::uint32_t mask = plane_bytes(planes);
  store_word(plane_offset, (load_word(plane_offset) & ~mask) | (data & mask));
}

template <bool kLoop, class Each>
inline void Vga::with_layout(Each each) {
  std::uint8_t* const planes = vram_.data();
  const StoreWay way = store_way_;
  // For one store, the ways that differ only in the planes they reach share
  // one masked store: the map mask changes between single stores all the
  // time, and one way for all of it leaves the processor nothing to guess.
  switch (way.layout) {
    case WriteLayout::card:
      if constexpr (kLoop) return through_card(each);
      else return each([this](std::uint32_t o, std::uint8_t v) { write_through_card(o, v); });
    case WriteLayout::chain4:
      if constexpr (kLoop) return each(Chain4{planes});
      [[fallthrough]];
    case WriteLayout::chain4_some:
      return each(Chain4Some{planes, way.mask});
    case WriteLayout::one_plane:
      if constexpr (kLoop) return each(OnePlane{planes + way.plane});
      [[fallthrough]];
    case WriteLayout::all_planes:
      if constexpr (kLoop) return each(AllPlanes{planes});
      [[fallthrough]];
    case WriteLayout::no_plane:
      if constexpr (kLoop) return;  // the stores change nothing
      [[fallthrough]];
    case WriteLayout::some_planes:
      return each(SomePlanes{planes, way.mask});
  }
}

// The card's way for a loop of stores, in a call of its own: the plain
// ways, which make no call, need no frame.
template <class Each>
void Vga::through_card(Each each) {
  each([this](std::uint32_t o, std::uint8_t v) { write_through_card(o, v); });
}

// The stores' entries: each store begins before the horizon (the machine has
// had the beam brought up to date otherwise).

void Vga::mem_write8(std::uint32_t offset, std::uint8_t value) {
  ++vram_generation_;
  with_layout<false>([offset, value](const auto& put) { put(offset & 0xFFFF, value); });
}

void Vga::mem_fill32(std::uint32_t offset, std::uint32_t value, std::uint32_t count) {
  ++vram_generation_;
  with_layout<true>([offset, value, count](const auto& put) { put_doublewords(put, offset, value, count); });
}

void Vga::mem_store(const StoreStretch& stretch) {
  ++vram_generation_;
  with_layout<true>([&stretch](const auto& put) { put_stretch(put, stretch); });
}

}  // namespace pc
