// Writes small S3M modules for the player's tests: a header, the three lists,
// 80-byte sample headers, packed patterns and 8-bit unsigned sample data, each
// on a 16-byte boundary. Fields can be overridden to make broken modules.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace player_test {

// One event of a packed row.
struct Ev {
  int channel = 0;
  std::optional<std::uint8_t> note;  // with `instrument` (written together)
  std::uint8_t instrument = 0;
  std::optional<std::uint8_t> volume;
  std::optional<std::uint8_t> effect;  // 1..26 = A..Z, other values allowed
  std::uint8_t param = 0;

  Ev& vol(std::uint8_t v) { volume = v; return *this; }
  Ev& fx(char letter, std::uint8_t p) { effect = static_cast<std::uint8_t>(letter - 'A' + 1); param = p; return *this; }
  Ev& fx_raw(std::uint8_t e, std::uint8_t p) { effect = e; param = p; return *this; }
};

inline Ev note(int channel, std::uint8_t n, std::uint8_t instrument = 0) {
  Ev e;
  e.channel = channel;
  e.note = n;
  e.instrument = instrument;
  return e;
}
inline Ev at(int channel) {
  Ev e;
  e.channel = channel;
  return e;
}

// Note bytes: octave in the high nibble.
inline constexpr std::uint8_t C4 = 0x40, E4 = 0x44, G4 = 0x47, A4 = 0x49, C5 = 0x50, C3 = 0x30;
inline constexpr std::uint8_t kNoteCut = 0xFE, kNoNote = 0xFF;

using Row = std::vector<Ev>;

struct PatternSpec {
  std::vector<Row> rows;                   // rows beyond those given are empty (up to 64)
  std::optional<std::vector<std::uint8_t>> raw;  // packed bytes as given, in place of rows
  std::optional<std::uint16_t> length;     // the length word, in place of the true one
};

struct InstrumentSpec {
  std::vector<std::uint8_t> data;          // unsigned 8-bit samples
  std::uint8_t volume = 64;
  bool loop = false;
  std::uint32_t loop_begin = 0;
  std::uint32_t c4_speed = 8363;
  std::optional<std::uint32_t> length;     // length field, in place of data.size()
  std::optional<std::uint32_t> data_pointer;  // sample parapointer, in place of the true one
  std::uint32_t tracker_address = 0;       // bytes 2Ch-2Fh as stored in the file
};

struct ModuleSpec {
  std::uint8_t speed = 6;
  std::uint8_t tempo = 125;
  std::vector<std::uint8_t> orders = {0, 0xFF, 0xFF};  // all written; the last two are never played
  std::vector<InstrumentSpec> instruments;
  std::vector<PatternSpec> patterns;
  std::optional<std::uint16_t> order_count, instrument_count, pattern_count;  // header counts
};

struct Built {
  std::vector<std::uint8_t> bytes;
  std::size_t instrument_pointers_at = 0;  // file offsets of the lists
  std::size_t pattern_pointers_at = 0;
  std::vector<std::size_t> instrument_at;  // sample headers
  std::vector<std::size_t> pattern_at;     // length words
  std::vector<std::size_t> sample_at;      // sample data
};

std::vector<std::uint8_t> pack_rows(const std::vector<Row>& rows);
Built build(const ModuleSpec& desc);

// A one-instrument, one-pattern module: `rows` on pattern 0 (order 0, 0FFh,
// 0FFh), instrument 1 a looping 256-byte ramp.
ModuleSpec simple_module(std::vector<Row> rows, std::uint8_t speed = 6, std::uint8_t tempo = 125);

}  // namespace player_test
