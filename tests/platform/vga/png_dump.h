/*
 * Turns a frame's RGB bytes into a complete PNG in memory and writes it to a file in one go. The
 * rows, each behind a filter byte, are wrapped in a zlib stream of stored blocks, and that stream
 * goes out as a single IDAT chunk between IHDR and IEND.
 */
#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/vga/frame_image.h"

namespace vga_test {

// A minimal PNG writer for looking at frames while developing the card: RGB,
// 8 bits, uncompressed deflate blocks.
inline bool write_png(const std::string& path, const pc::FrameImage& f) {
  // Returns the CRC before its final inversion, which the caller applies.
  auto crc = [](const std::uint8_t* p, std::size_t n, std::uint32_t c = 0xFFFFFFFFu) {
    for (std::size_t i = 0; i < n; ++i) {
      c ^= p[i];
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return c;
  };
  auto be32 = [](std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<std::uint8_t>(x >> s));
  };
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The length counts the data alone, but the CRC covers the type as well.
  auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
    be32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    be32(out, crc(body.data(), body.size()) ^ 0xFFFFFFFFu);
  };
  std::vector<std::uint8_t> header;
  be32(header, static_cast<std::uint32_t>(f.width));
  be32(header, static_cast<std::uint32_t>(f.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});
  chunk("IHDR", header);
  std::vector<std::uint8_t> raw;
  for (int y = 0; y < f.height; ++y) {
    // Filter type 0: the row follows unfiltered.
    raw.push_back(0);
    raw.insert(raw.end(), f.rgb.begin() + static_cast<std::ptrdiff_t>(y) * f.width * 3,
               f.rgb.begin() + static_cast<std::ptrdiff_t>(y + 1) * f.width * 3);
  }
  std::vector<std::uint8_t> z = {0x78, 0x01};
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  // A stored block holds at most 65535 bytes, so 320x240, with 230640 raw bytes, takes four. The
  // test for pos == 0 gives an empty picture its one final block, and the break then ends the
  // loop.
  for (std::size_t pos = 0; pos < raw.size() || pos == 0;) {
    std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
    z.push_back(pos + n == raw.size() ? 1 : 0);
    z.insert(z.end(), {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                       static_cast<std::uint8_t>(~n), static_cast<std::uint8_t>(~n >> 8)});
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos), raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
    if (n == 0) break;
  }
  be32(z, (b << 16) | a);
  chunk("IDAT", z);
  chunk("IEND", {});
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}

}  // namespace vga_test
