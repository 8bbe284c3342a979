/*
 * Builds a whole PNG in memory from packed RGB bytes and, for callers that want a file, puts it
 * out through a sink. encode_png lays down the signature, then has chunk frame the header, the
 * compressed rows and an empty end marker, in the order PNG demands. write_png encodes first, so a
 * failed compression throws before the path is opened.
 */
#include "host/outputs/png_writer.h"

#include <zlib.h>

#include "host/outputs/crc32.h"
#include "host/host_error.h"
#include "host/outputs/open_output.h"

namespace host {
namespace {

void put32be(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
  put32be(out, static_cast<std::uint32_t>(data.size()));
  // The CRC covers type and data but not the length. The start is kept as an index because the
  // inserts may move the vector's bytes.
  std::size_t type_at = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32be(out, crc32(out.data() + type_at, out.size() - type_at));
}

}  // namespace

std::vector<std::uint8_t> encode_png(int width, int height, const std::uint8_t* rgb) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

  std::vector<std::uint8_t> header;
  put32be(header, static_cast<std::uint32_t>(width));
  put32be(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filter set 0, no interlace
  chunk(out, "IHDR", header);

  const std::size_t row = static_cast<std::size_t>(width) * 3;
  std::vector<std::uint8_t> raw;
  // One filter byte goes ahead of each row: 320 by 200 gives 200 * 961 = 192,200 bytes.
  raw.reserve((row + 1) * height);
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    raw.insert(raw.end(), rgb + y * row, rgb + (y + 1) * row);
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(size);
  if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
    throw HostError("cannot compress a PNG image");
  // compress2 has set size to the bytes really used, so the spare room goes before the chunk's
  // length is taken.
  packed.resize(size);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", {});
  return out;
}

void write_png(const std::filesystem::path& path, int width, int height, const std::uint8_t* rgb) {
  const std::vector<std::uint8_t> bytes = encode_png(width, height, rgb);
  std::string error;
  std::unique_ptr<Sink> sink = open_sink(path, error);
  if (!sink) throw HostError(error);
  sink->write(bytes.data(), bytes.size());
  sink->end();
  if (std::string why = sink->failure(); !why.empty()) throw HostError(why);
}

}  // namespace host
