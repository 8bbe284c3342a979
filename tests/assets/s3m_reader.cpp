/*
 * Parses S3M bytes into plain structures for the tests to inspect. The fixed header comes first,
 * since its counts size the order list and the two pointer tables behind it. Those pointers then
 * lead to the sample headers with their data, and to the packed patterns. Inconsistent lengths
 * throw instead of yielding a partial result.
 */
#include "s3m_reader.h"

#include <stdexcept>

namespace s3m_test {
namespace {

// Little-endian reads, with every byte going through the bounds check in u8. It holds a reference,
// so the vector must outlive it.
struct In {
  const std::vector<uint8_t>& b;
  uint8_t u8(size_t at) const {
    if (at >= b.size()) throw std::runtime_error("read past the end at " + std::to_string(at));
    return b[at];
  }
  uint16_t u16(size_t at) const { return static_cast<uint16_t>(u8(at) | (u8(at + 1) << 8)); }
  uint32_t u32(size_t at) const { return u16(at) | (static_cast<uint32_t>(u16(at + 2)) << 16); }
  // Ends at the first zero byte or after n characters, whichever comes first.
  std::string text(size_t at, size_t n) const {
    std::string s;
    for (size_t i = 0; i < n && u8(at + i); ++i) s += static_cast<char>(u8(at + i));
    return s;
  }
};

}  // namespace

File read(const std::vector<uint8_t>& bytes) {
  In in{bytes};
  File f;
  f.title = in.text(0, 28);
  f.eof_byte = in.u8(0x1C);
  f.type = in.u8(0x1D);
  f.order_count = in.u16(0x20);
  f.sample_count = in.u16(0x22);
  f.pattern_count = in.u16(0x24);
  f.sample_format = in.u16(0x2A);
  f.tag = std::string(bytes.begin() + 0x2C, bytes.begin() + 0x30);
  f.global_volume = in.u8(0x30);
  f.speed = in.u8(0x31);
  f.tempo = in.u8(0x32);
  size_t at = 0x60;
  for (int i = 0; i < f.order_count; ++i) f.orders.push_back(in.u8(at++));
  // Pointers count 16-byte paragraphs: 0012h means offset 120h.
  for (int i = 0; i < f.sample_count; ++i, at += 2) f.sample_offsets.push_back(in.u16(at) * 16u);
  for (int i = 0; i < f.pattern_count; ++i, at += 2) f.pattern_offsets.push_back(in.u16(at) * 16u);

  for (uint32_t h : f.sample_offsets) {
    SampleHeader s;
    s.type = in.u8(h);
    // The data pointer has 24 bits, its high byte stored ahead of the low word: 01h and 0002h make
    // paragraph 10002h, offset 100020h.
    s.data_offset = ((static_cast<uint32_t>(in.u8(h + 0x0D)) << 16) | in.u16(h + 0x0E)) * 16u;
    s.length = in.u32(h + 0x10);
    s.loop_begin = in.u32(h + 0x14);
    s.loop_end = in.u32(h + 0x18);
    s.volume = in.u8(h + 0x1C);
    s.flags = in.u8(h + 0x1F);
    s.c4_speed = in.u32(h + 0x20);
    s.tag = std::string(bytes.begin() + h + 0x4C, bytes.begin() + h + 0x50);
    // A zero pointer leaves `data` empty even when the length is not zero.
    if (s.data_offset) {
      if (s.data_offset + s.length > bytes.size()) throw std::runtime_error("sample data past the end");
      s.data.assign(bytes.begin() + s.data_offset, bytes.begin() + s.data_offset + s.length);
    }
    f.samples.push_back(std::move(s));
  }

  for (uint32_t p : f.pattern_offsets) {
    const uint16_t length = in.u16(p);
    f.pattern_lengths.push_back(length);
    size_t q = p + 2;
    std::vector<std::vector<Cell>> rows;
    // Rows carry no count; a zero byte ends each one, and a pattern ends after 64.
    while (rows.size() < 64) {
      std::vector<Cell> row;
      for (uint8_t w = in.u8(q++); w != 0; w = in.u8(q++)) {
        Cell c;
        // The low five bits are the channel and the top three say which fields follow. 63h is
        // channel 3 with note, instrument and volume, four bytes in all; the absent command and
        // parameter keep -1.
        c.channel = w & 0x1F;
        if (w & 0x20) {
          c.note = in.u8(q++);
          c.instrument = in.u8(q++);
        }
        if (w & 0x40) c.volume = in.u8(q++);
        if (w & 0x80) {
          c.command = in.u8(q++);
          c.param = in.u8(q++);
        }
        row.push_back(c);
      }
      rows.push_back(std::move(row));
    }
    // The length word counts its own two bytes: 64 empty rows give 66.
    if (q - p != length) throw std::runtime_error("pattern length word does not match its rows");
    f.patterns.push_back(std::move(rows));
  }
  return f;
}

}  // namespace s3m_test
