// A small S3M reader of the tests' own, written from the published layout,
// to check what the writer produced without trusting its code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace s3m_test {

struct Cell {
  int channel = 0;
  int note = -1;        // -1: no note/instrument bytes
  int instrument = -1;
  int volume = -1;      // -1: no volume byte
  int command = -1;     // -1: no command bytes
  int param = -1;
};

struct SampleHeader {
  int type = 0;
  uint32_t data_offset = 0;  // parapointer * 16
  uint32_t length = 0, loop_begin = 0, loop_end = 0;
  int volume = 0, flags = 0;
  uint32_t c4_speed = 0;
  std::string tag;  // "SCRS"
  std::vector<uint8_t> data;
};

struct File {
  std::string title, tag;  // tag at 2Ch: "SCRM"
  int eof_byte = 0, type = 0, sample_format = 0;
  int order_count = 0, sample_count = 0, pattern_count = 0;
  int global_volume = 0, speed = 0, tempo = 0;
  std::vector<uint8_t> orders;
  std::vector<uint32_t> sample_offsets, pattern_offsets;  // parapointer * 16
  std::vector<SampleHeader> samples;
  std::vector<uint16_t> pattern_lengths;                  // the length words
  std::vector<std::vector<std::vector<Cell>>> patterns;   // [pattern][row][event]
};

// Throws std::runtime_error when the bytes are not a readable S3M file.
File read(const std::vector<uint8_t>& bytes);

}  // namespace s3m_test
