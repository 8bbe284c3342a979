#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

namespace host {

// The bytes of an 8-bit RGB PNG (no interlace, filter type 0 on every row,
// zlib compression). A run's stills are written by StillFolder.
std::vector<std::uint8_t> encode_png(int width, int height, const std::uint8_t* rgb);

// Such a PNG written to `path`, for tools: throws HostError when it cannot
// be written.
void write_png(const std::filesystem::path& path, int width, int height, const std::uint8_t* rgb);

}  // namespace host
