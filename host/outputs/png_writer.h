#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

namespace host {

// Writes an 8-bit RGB PNG (no interlace, filter type 0 on every row, zlib
// compression). Throws HostError when the file cannot be written, and
// leaves no file then.
void write_png(const std::filesystem::path& path, int width, int height, const std::uint8_t* rgb);

// The bytes of such a PNG, for writing elsewhere or checking.
std::vector<std::uint8_t> encode_png(int width, int height, const std::uint8_t* rgb);

}  // namespace host
