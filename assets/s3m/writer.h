// Serialises a Module into the published S3M file layout.
#pragma once

#include <cstdint>
#include <vector>

#include "s3m/module.h"

namespace s3m {

// Packs one pattern's 64 rows: per event a "what" byte (channel in bits 4-0,
// 20h note and instrument, 40h volume, 80h command and parameter) with its
// fields, and a 0 byte after each row. Returns the rows without length word.
std::vector<uint8_t> pack_pattern(const Pattern& pattern);

// Writes the whole file: 96-byte header, order list, instrument and pattern
// parapointers, 80-byte sample headers, packed patterns (each behind a 16-bit
// length word that counts itself) and the sample data, every block starting on
// a 16-byte paragraph. Throws std::invalid_argument for a module the format
// cannot hold (too many orders, samples or patterns, a pattern over 64 KB, a
// sample over 64 KB or a loop outside its data, a volume above 64).
std::vector<uint8_t> write_module(const Module& module);

}  // namespace s3m
