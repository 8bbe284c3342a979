/*
 * Builds a module file in one growing byte buffer. write_module first rejects what the fields
 * cannot hold, then writes the header, the order list and zeroed pointer tables. As sample
 * headers, patterns and sample data are appended, it goes back and patches each block's paragraph
 * number into the place reserved for it. Pattern packing stands on its own, so that packed sizes
 * can be measured without writing a file.
 */
#include "s3m/writer.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace s3m {
namespace {

constexpr size_t kParagraph = 16;

// Appends values low byte first whatever the host's byte order. Offsets taken from size() stay
// valid as the buffer grows, whereas pointers into bytes() may not.
class ByteWriter {
 public:
  std::vector<uint8_t>& bytes() { return bytes_; }
  size_t size() const { return bytes_.size(); }

  void u8(uint8_t v) { bytes_.push_back(v); }
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v & 0xFF));
    u8(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v & 0xFFFF));
    u16(static_cast<uint16_t>(v >> 16));
  }
  void text(const std::string& s, size_t width) {  // zero-padded, last byte kept 0
    // A 28-byte field therefore keeps at most 27 characters, and longer text is cut silently.
    for (size_t i = 0; i < width; ++i) u8(i + 1 < width && i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
  }
  void tag(const char* four) {
    for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(four[i]));
  }
  void zeros(size_t n) { bytes_.insert(bytes_.end(), n, 0); }
  // The outer modulo matters when the size is already aligned: 96 adds nothing rather than 16,
  // while 99 adds 13.
  void align_to_paragraph() { zeros((kParagraph - size() % kParagraph) % kParagraph); }

  // Overwrites bytes already written, with no bounds check, so the place must have been reserved
  // with zeros first.
  void put_u16_at(size_t at, uint16_t v) {
    bytes_[at] = static_cast<uint8_t>(v & 0xFF);
    bytes_[at + 1] = static_cast<uint8_t>(v >> 8);
  }

 private:
  std::vector<uint8_t> bytes_;
};

// Offset 0x120 becomes 0x12. The largest reachable offset is 0xFFFF * 16 = 1,048,560; beyond it
// the cast would drop high bits and point at another block.
uint16_t paragraph_of(size_t offset) {
  if (offset % kParagraph != 0 || offset / kParagraph > 0xFFFF)
    throw std::invalid_argument("s3m: block beyond the reach of a 16-bit parapointer");
  return static_cast<uint16_t>(offset / kParagraph);
}

void check(const Module& m) {
  auto fail = [](const std::string& what) { throw std::invalid_argument("s3m: " + what); };
  if (m.orders.empty() || m.orders.size() > 256) fail("order list must hold 1..256 entries");
  if (m.samples.size() > 255) fail("more than 255 samples");
  // Order entries are single bytes, and S3M reserves 254 and 255 as markers, which leaves pattern
  // numbers 0..253.
  if (m.patterns.size() > 254) fail("more than 254 patterns");
  if (m.channel_count < 1 || m.channel_count > kMaxChannels) fail("channel count outside 1..32");
  for (const Sample& s : m.samples) {
    if (s.volume > 64) fail("sample '" + s.name + "' has a default volume above 64");
    // With >= a looped sample without data is refused as well.
    if (s.loop && s.loop_begin >= s.data.size())
      fail("sample '" + s.name + "' loops from outside its data");
  }
}

}  // namespace

std::vector<uint8_t> pack_pattern(const Pattern& pattern) {
  std::vector<uint8_t> out;
  for (const auto& row : pattern.rows) {
    for (int c = 0; c < kMaxChannels; ++c) {
      const Event& e = row[c];
      if (e.empty()) continue;
      // Channel 3 with a note and a volume gives 0x03 + 0x20 + 0x40 = 0x63, followed by note,
      // instrument and volume. The fields must follow in this order because only the flag bits
      // tell a reader what comes next.
      uint8_t what = static_cast<uint8_t>(c);
      if (e.has_note_or_instrument()) what |= 0x20;
      if (e.has_volume()) what |= 0x40;
      if (e.has_command()) what |= 0x80;
      out.push_back(what);
      if (what & 0x20) {
        out.push_back(e.note);
        out.push_back(e.instrument);
      }
      if (what & 0x40) out.push_back(e.volume);
      if (what & 0x80) {
        out.push_back(e.command);
        out.push_back(e.param);
      }
    }
    out.push_back(0);
  }
  return out;
}

std::vector<uint8_t> write_module(const Module& m) {
  check(m);
  ByteWriter w;

  // Header.
  w.text(m.title, 28);
  w.u8(0x1A);
  w.u8(16);  // file type: ST3 module
  w.zeros(2);
  w.u16(static_cast<uint16_t>(m.orders.size()));
  w.u16(static_cast<uint16_t>(m.samples.size()));
  w.u16(static_cast<uint16_t>(m.patterns.size()));
  w.u16(0);       // flags
  w.u16(0x1320);  // created with: ST3.20
  w.u16(2);       // sample format: unsigned
  w.tag("SCRM");
  w.u8(m.global_volume);
  w.u8(m.initial_speed);
  w.u8(m.initial_tempo);
  w.u8(m.master_volume);
  w.u8(0);  // ultra-click removal
  w.u8(0);  // no default pan table follows
  w.zeros(8);
  w.u16(0);  // special: none
  // Channels 0, 1, 2, 3 get 0, 8, 1, 9. From channel 16 on the setting is 255 even if
  // channel_count is higher, since only 16 values exist.
  for (int c = 0; c < kMaxChannels; ++c) {
    // Enabled channels alternate left (0..7) and right (8..15); 255 = unused.
    const uint8_t setting = c < m.channel_count && c < 16 ? static_cast<uint8_t>((c % 2) * 8 + c / 2) : 0xFF;
    w.u8(setting);
  }

  // Order list and parapointer tables (filled in once the blocks are placed).
  for (uint8_t o : m.orders) w.u8(o);
  const size_t instrument_table = w.size();
  w.zeros(2 * m.samples.size());
  const size_t pattern_table = w.size();
  w.zeros(2 * m.patterns.size());
  w.align_to_paragraph();

  // Sample headers; their data parapointers are patched when the data is placed.
  std::vector<size_t> sample_header_at;
  // Each header is exactly 80 bytes, five paragraphs, so the next one starts aligned without
  // padding. Adding or dropping a field here would make paragraph_of throw for the following
  // sample.
  for (size_t i = 0; i < m.samples.size(); ++i) {
    const Sample& s = m.samples[i];
    w.put_u16_at(instrument_table + 2 * i, paragraph_of(w.size()));
    sample_header_at.push_back(w.size());
    const auto length = static_cast<uint32_t>(s.data.size());
    w.u8(1);  // type: sample
    w.text(s.file_name, 12);
    w.u8(0);   // data parapointer bits 23-16 (patched)
    w.u16(0);  // data parapointer bits 15-0 (patched)
    w.u32(length);
    // Loops run to the end of the data; only their start is chosen by the sample.
    w.u32(s.loop ? s.loop_begin : 0);
    w.u32(s.loop ? length : 0);
    w.u8(s.volume);
    w.u8(0);  // reserved
    w.u8(0);  // not packed
    w.u8(s.loop ? 1 : 0);
    w.u32(s.c4_speed);
    w.zeros(12);
    w.text(s.name, 28);
    w.tag("SCRS");
  }

  // Packed patterns, each behind its length word.
  for (size_t k = 0; k < m.patterns.size(); ++k) {
    // Patterns go before the sample data because their pointers have 16 bits and the data pointers
    // 24, so bulky samples cannot push patterns out of reach.
    w.align_to_paragraph();
    w.put_u16_at(pattern_table + 2 * k, paragraph_of(w.size()));
    const std::vector<uint8_t> packed = pack_pattern(m.patterns[k]);
    // The length word counts itself, so 100 packed bytes are stored as 102 and the packed rows may
    // take at most 65,533.
    if (packed.size() + 2 > 0xFFFF) throw std::invalid_argument("s3m: packed pattern over 64 KB");
    w.u16(static_cast<uint16_t>(packed.size() + 2));
    w.bytes().insert(w.bytes().end(), packed.begin(), packed.end());
  }

  // Sample data.
  for (size_t i = 0; i < m.samples.size(); ++i) {
    const Sample& s = m.samples[i];
    if (s.data.empty()) continue;  // parapointer stays 0: no data
    w.align_to_paragraph();
    const size_t paragraph = w.size() / kParagraph;
    if (paragraph > 0xFFFFFF) throw std::invalid_argument("s3m: sample data beyond a 24-bit parapointer");
    // The type byte and the 12-byte file name put this field at 0x0D. The high byte comes first,
    // then the low word: paragraph 0x012345 is stored as 01 45 23.
    w.bytes()[sample_header_at[i] + 0x0D] = static_cast<uint8_t>(paragraph >> 16);
    w.put_u16_at(sample_header_at[i] + 0x0E, static_cast<uint16_t>(paragraph & 0xFFFF));
    w.bytes().insert(w.bytes().end(), s.data.begin(), s.data.end());
  }
  w.align_to_paragraph();
  // bytes() returns a reference, so without the move the whole file would be copied.
  return std::move(w.bytes());
}

}  // namespace s3m
