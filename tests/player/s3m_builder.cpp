/*
 * Builds an S3M file image in a byte vector, front to back. build writes the header and order
 * list, reserves the two pointer lists as zeros, then appends sample headers, patterns and sample
 * data, going back to fill in each pointer once its block has a position. pack_rows encodes the
 * patterns not given as raw bytes, and simple_module supplies a ready description for build.
 */
#include "tests/player/s3m_builder.h"

namespace player_test {

namespace {
// Little-endian, over bytes that must already exist: the vector is not grown here.
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// File pointers count 16-byte units, so a block must start on a multiple of 16: a size of 103 is
// padded to 112, which is pointer 7.
std::size_t align16(std::vector<std::uint8_t>& b) {
  while (b.size() % 16) b.push_back(0);
  return b.size();
}
}  // namespace

std::vector<std::uint8_t> pack_rows(const std::vector<Row>& rows) {
  std::vector<std::uint8_t> out;
  // The output has 64 rows however many are given: an empty list packs to 64 zero bytes, and rows
  // past the 64th are ignored.
  for (int r = 0; r < 64; ++r) {
    if (r < static_cast<int>(rows.size())) {
      for (const Ev& e : rows[static_cast<std::size_t>(r)]) {
        // Flags above a 5-bit channel say which fields follow: C4 with instrument 1, volume 40 and
        // D01 on channel 0 packs to E0h 40h 01h 28h 04h 01h. On channel 0 an event needs at least
        // one field, as a bare one packs to 0, the end of the row.
        std::uint8_t what = static_cast<std::uint8_t>(e.channel & 0x1F);
        if (e.note || e.instrument) what |= 0x20;
        if (e.volume) what |= 0x40;
        if (e.effect) what |= 0x80;
        out.push_back(what);
        if (what & 0x20) {
          out.push_back(e.note.value_or(kNoNote));
          out.push_back(e.instrument);
        }
        if (e.volume) out.push_back(*e.volume);
        if (e.effect) {
          out.push_back(*e.effect);
          out.push_back(e.param);
        }
      }
    }
    out.push_back(0);
  }
  return out;
}

Built build(const ModuleSpec& desc) {
  Built built;
  std::vector<std::uint8_t>& b = built.bytes;
  b.assign(96, 0);
  const char* title = "player test";
  for (int i = 0; title[i]; ++i) b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(title[i]);
  b[0x1C] = 0x1A;
  b[0x1D] = 16;
  // An override changes the count in the header alone; the lists below keep their real sizes.
  put16(b, 0x20, desc.order_count.value_or(static_cast<std::uint16_t>(desc.orders.size())));
  put16(b, 0x22, desc.instrument_count.value_or(static_cast<std::uint16_t>(desc.instruments.size())));
  put16(b, 0x24, desc.pattern_count.value_or(static_cast<std::uint16_t>(desc.patterns.size())));
  put16(b, 0x28, 0x1320);
  put16(b, 0x2A, 2);
  b[0x2C] = 'S';
  b[0x2D] = 'C';
  b[0x2E] = 'R';
  b[0x2F] = 'M';
  b[0x30] = 64;
  b[0x31] = desc.speed;
  b[0x32] = desc.tempo;
  b[0x33] = 0xB0;
  for (int c = 0; c < 32; ++c) b[0x40 + static_cast<std::size_t>(c)] = c < 8 ? static_cast<std::uint8_t>(c) : 0xFF;
  b.insert(b.end(), desc.orders.begin(), desc.orders.end());
  built.instrument_pointers_at = b.size();
  b.resize(b.size() + 2 * desc.instruments.size());
  built.pattern_pointers_at = b.size();
  b.resize(b.size() + 2 * desc.patterns.size());

  for (std::size_t i = 0; i < desc.instruments.size(); ++i) {
    std::size_t at = align16(b);
    built.instrument_at.push_back(at);
    put16(b, built.instrument_pointers_at + 2 * i, static_cast<std::uint16_t>(at / 16));
    b.resize(at + 80, 0);
    const InstrumentSpec& in = desc.instruments[i];
    b[at] = 1;
    put32(b, at + 0x10, in.length.value_or(static_cast<std::uint32_t>(in.data.size())));
    put32(b, at + 0x14, in.loop_begin);
    // The loop end is the real data size even when the length field is overridden.
    put32(b, at + 0x18, static_cast<std::uint32_t>(in.data.size()));
    b[at + 0x1C] = in.volume;
    b[at + 0x1F] = in.loop ? 1 : 0;
    put32(b, at + 0x20, in.c4_speed);
    put32(b, at + 0x2C, in.tracker_address);
    b[at + 0x4C] = 'S';
    b[at + 0x4D] = 'C';
    b[at + 0x4E] = 'R';
    b[at + 0x4F] = 'S';
  }
  for (std::size_t k = 0; k < desc.patterns.size(); ++k) {
    std::size_t at = align16(b);
    built.pattern_at.push_back(at);
    put16(b, built.pattern_pointers_at + 2 * k, static_cast<std::uint16_t>(at / 16));
    const PatternSpec& p = desc.patterns[k];
    std::vector<std::uint8_t> packed = p.raw ? *p.raw : pack_rows(p.rows);
    b.resize(at + 2);
    // The length word counts its own two bytes: an empty pattern gives 64 + 2 = 66.
    put16(b, at, p.length.value_or(static_cast<std::uint16_t>(packed.size() + 2)));
    b.insert(b.end(), packed.begin(), packed.end());
  }
  // Sample data comes last, so the sample pointers in the headers written earlier can be filled in
  // only now: the high byte at 0Dh, the low word at 0Eh.
  for (std::size_t i = 0; i < desc.instruments.size(); ++i) {
    const InstrumentSpec& in = desc.instruments[i];
    std::size_t at = align16(b);
    built.sample_at.push_back(at);
    std::uint32_t pointer = in.data.empty() ? 0 : static_cast<std::uint32_t>(at / 16);
    pointer = in.data_pointer.value_or(pointer);
    std::size_t h = built.instrument_at[i];
    b[h + 0x0D] = static_cast<std::uint8_t>(pointer >> 16);
    put16(b, h + 0x0E, static_cast<std::uint16_t>(pointer));
    b.insert(b.end(), in.data.begin(), in.data.end());
  }
  return built;
}

ModuleSpec simple_module(std::vector<Row> rows, std::uint8_t speed, std::uint8_t tempo) {
  ModuleSpec desc;
  desc.speed = speed;
  desc.tempo = tempo;
  InstrumentSpec ramp;
  for (int i = 0; i < 256; ++i) ramp.data.push_back(static_cast<std::uint8_t>(i));
  ramp.loop = true;
  ramp.loop_begin = 16;
  desc.instruments.push_back(ramp);
  desc.patterns.push_back(PatternSpec{std::move(rows), std::nullopt, std::nullopt});
  return desc;
}

}  // namespace player_test
