#pragma once
#include <algorithm>
#include <array>
#include <cstdint>

namespace flat_triangle {

// One drawn row: the byte offset of its first byte in the page and its count.
struct SpanRecord {
  std::uint16_t offset;
  std::uint16_t count;
  friend constexpr bool operator==(SpanRecord, SpanRecord) = default;
};

// One page's record of the rows a frame drew: {byte offset, count} pairs in
// drawing order, ended by an offset of FFFFh. count is the index of the span's
// last byte minus its first, or 1 when both ends lie in one byte. A list of
// Bytes bytes holds at most Bytes / 4 - 1 records and the end mark.
template <std::size_t Bytes>
class BasicEraseSpanList {
 public:
  static constexpr std::size_t kBytes = Bytes;
  static constexpr std::size_t kMaxRecords = kBytes / 4 - 1;
  static constexpr std::uint16_t kEndMark = 0xFFFF;

  using Record = SpanRecord;

  BasicEraseSpanList() { words_.fill(0xFFFF); }

  // Appends at `position` (a record index) and returns the next position. A
  // record that would not leave room for the end mark is dropped.
  std::size_t append(std::size_t position, Record r) {
    if (position >= kMaxRecords) return position;
    words_[2 * position] = r.offset;
    words_[2 * position + 1] = r.count;
    return position + 1;
  }
  void end_at(std::size_t position) { words_[2 * std::min(position, kMaxRecords)] = kEndMark; }

  // Calls fn(record) for each record from the start up to the end mark.
  template <class Fn>
  void for_each(Fn&& fn) const {
    for (std::size_t i = 0; i <= kMaxRecords; ++i) {
      if (words_[2 * i] == kEndMark) return;
      fn(Record{words_[2 * i], words_[2 * i + 1]});
    }
  }

  std::size_t size() const {
    std::size_t n = 0;
    for_each([&](Record) { ++n; });
    return n;
  }
  Record at(std::size_t i) const { return Record{words_[2 * i], words_[2 * i + 1]}; }

 private:
  std::array<std::uint16_t, kBytes / 2> words_;
};

// The star twister's list: 2000 bytes, at most 499 records.
using EraseSpanList = BasicEraseSpanList<2000>;

}  // namespace flat_triangle
