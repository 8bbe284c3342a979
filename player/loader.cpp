// load_s3m: reads an S3M module into the player's tables, its packed patterns
// into one 64 KB DOS block and its samples into the card's sample memory.
//
// Nothing in a module is trusted: counts are cut to the tables, a pattern
// that does not fit the block whole is left empty, a sample is cut to 64,000
// bytes and to the room left in card memory, and whatever a short read or a
// failed seek leaves out stays silent. A module whose header cannot be read is
// not loaded at all, as if it could not be opened.
#include <algorithm>
#include <cstring>

#include "player/conversions.h"
#include "player/data_layout.h"
#include "player/player.h"

namespace player {

namespace {
std::uint16_t word_at(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t dword_at(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}
void put_word(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
}  // namespace

void Player::set_tempo(std::uint8_t tempo) {
  if (tempo < 32) return;
  song_.tick_step = tick_step_for_tempo(tempo);
}

void Player::load_s3m(std::uint16_t handle) {
  using namespace layout;
  std::uint8_t* header = data(kModuleHeader);
  if (dos_.read(handle, kHeaderBytes, data_segment_, kModuleHeader) < kHeaderBytes) return;

  std::uint8_t speed = header[kInitialSpeed];
  song_.song_speed = song_.tick_countdown = speed == 0 ? 1 : speed;  // a speed of 0 would never end a row
  set_tempo(header[kInitialTempo]);

  std::uint16_t orders_in_file = word_at(header + kOrderCount);
  std::uint16_t instruments_in_file = word_at(header + kInstrumentCount);
  std::uint16_t patterns_in_file = word_at(header + kPatternCount);
  order_count_ = std::min<int>(orders_in_file, kMaxOrders);
  instrument_count_ = std::min<int>(instruments_in_file, kMaxInstruments);
  pattern_count_ = std::min<int>(patterns_in_file, kMaxPatterns);

  // The three lists follow the header back to back; where a count was cut,
  // the rest of its list is skipped with a seek.
  std::uint32_t position = kHeaderBytes;
  orders_loaded_ = dos_.read(handle, static_cast<std::uint16_t>(order_count_), data_segment_, kOrderList);
  put_word(header + kOrderCount, static_cast<std::uint16_t>(orders_in_file - 1));
  position += orders_in_file;
  if (order_count_ < orders_in_file) dos_.seek(handle, position);

  int instrument_pointers = dos_.read(handle, static_cast<std::uint16_t>(instrument_count_ * 2), data_segment_,
                                      kInstrumentPointers) / 2;
  position += 2u * instruments_in_file;
  if (instrument_count_ < instruments_in_file) dos_.seek(handle, position);

  int pattern_pointers =
      dos_.read(handle, static_cast<std::uint16_t>(pattern_count_ * 2), data_segment_, kPatternPointers) / 2;

  for (int i = 0; i < instrument_count_; ++i) {
    instruments_[static_cast<std::size_t>(i)] = Instrument::kAbsent;
    std::memset(record(i), 0, kRecordBytes);
    if (i >= instrument_pointers) continue;
    std::uint32_t at = std::uint32_t{word_at(data(static_cast<std::uint16_t>(kInstrumentPointers + 2 * i)))} * 16;
    if (!dos_.seek(handle, at)) continue;
    std::uint16_t offset = static_cast<std::uint16_t>(kInstrumentRecords + i * kRecordBytes);
    if (dos_.read(handle, kRecordBytes, data_segment_, offset) == kRecordBytes)
      instruments_[static_cast<std::size_t>(i)] = Instrument::kLoaded;
  }

  load_patterns(handle, pattern_pointers);
  load_samples(handle);
}

void Player::load_patterns(std::uint16_t handle, int pointers_read) {
  using namespace layout;
  if (auto segment = dos_.allocate(kPatternParagraphs)) {
    pattern_segment_ = *segment;
    has_pattern_segment_ = true;
  }
  std::uint32_t running = 0;
  pattern_offsets_[0] = 0;
  for (int k = 0; k < pattern_count_; ++k) {
    pattern_offsets_[static_cast<std::size_t>(k) + 1] = running;  // empty unless loaded below
    if (!has_pattern_segment_ || k >= pointers_read) continue;
    std::uint32_t at = std::uint32_t{word_at(data(static_cast<std::uint16_t>(kPatternPointers + 2 * k)))} * 16;
    if (!dos_.seek(handle, at)) continue;
    // The length word goes where the rows will go (they overwrite it), or
    // into the scratch when not even two bytes are left.
    bool room_for_length = running + 2 <= kPatternBytes;
    std::uint16_t length_segment = room_for_length ? pattern_segment_ : data_segment_;
    std::uint16_t length_offset = room_for_length ? static_cast<std::uint16_t>(running) : kScratch;
    if (dos_.read(handle, 2, length_segment, length_offset) < 2) continue;
    std::uint16_t length = word_at(machine_.ram(length_segment, length_offset));
    if (running + length > kPatternBytes) continue;  // does not fit whole: left empty
    running += dos_.read(handle, length, pattern_segment_, static_cast<std::uint16_t>(running));
    pattern_offsets_[static_cast<std::size_t>(k) + 1] = running;
  }
}

void Player::load_samples(std::uint16_t handle) {
  using namespace layout;
  std::uint16_t buffer = 0;
  bool has_buffer = false;
  if (auto segment = dos_.allocate(kSampleBufferParagraphs)) {
    buffer = *segment;
    has_buffer = true;
  }
  for (int i = 0; i < instrument_count_; ++i) {
    if (instruments_[static_cast<std::size_t>(i)] != Instrument::kLoaded) continue;
    std::uint8_t* rec = record(i);
    std::uint32_t pointer = (std::uint32_t{rec[kRecordDataHigh]} << 16) | word_at(rec + kRecordDataLow);
    if (pointer == 0) continue;  // no data: takes no room, keeps its record as read
    bool found = dos_.seek(handle, pointer * 16);
    std::uint32_t length = std::min<std::uint32_t>(dword_at(rec + kRecordLength), kSampleBufferBytes);
    if (length == 0) continue;
    Instrument& state = instruments_[static_cast<std::size_t>(i)];
    // Room for the sample and the copy of its first byte.
    std::uint32_t room = kSampleMemoryBytes - dram_next_address_;
    if (!has_buffer || room < 2 || !found) {
      state = Instrument::kSilent;
      continue;
    }
    length = std::min(length, room - 1);
    std::uint16_t got = dos_.read(handle, static_cast<std::uint16_t>(length), buffer, 0);
    if (got == 0) {
      state = Instrument::kSilent;
      continue;
    }
    put_word(rec + kRecordLength, static_cast<std::uint16_t>(got - 1));
    rec[kRecordAddress] = static_cast<std::uint8_t>(dram_next_address_);
    rec[kRecordAddress + 1] = static_cast<std::uint8_t>(dram_next_address_ >> 8);
    rec[kRecordAddress + 2] = static_cast<std::uint8_t>(dram_next_address_ >> 16);
    rec[kRecordAddress + 3] = 0;
    const std::uint8_t* bytes = machine_.ram(buffer, 0);
    gus_.upload(dram_next_address_, bytes, got);
    gus_.upload(dram_next_address_ + got, bytes, 1);
    dram_next_address_ += got + 1u;
  }
  if (has_buffer) dos_.free(buffer);
}

}  // namespace player
