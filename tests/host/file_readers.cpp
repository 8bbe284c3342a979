/*
 * Loads whole files into memory and decodes Y4M video, WAV sound and PNG pictures into plain
 * frames, samples and RGB bytes. All path-based readers get their bytes through read_file, while
 * decode_wav and decode_png also take bytes a test already holds. Format faults the decoders
 * detect are reported in the result's error field, and the result may then hold whatever was
 * decoded before the fault, so check error first. TempDir gives a test the folder for such files.
 */
#include "tests/host/file_readers.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "host/outputs/crc32.h"

namespace host_test {

// A file that cannot be opened gives an empty vector, not an exception, so a missing file shows up
// later as a decoder error such as "no PNG signature".
std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string read_text(const std::filesystem::path& path) {
  std::vector<std::uint8_t> b = read_file(path);
  return std::string(b.begin(), b.end());
}

// A newline at the end of the file adds no empty last line, and an empty file gives no lines.
std::vector<std::string> read_lines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::istringstream in(read_text(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Y4m read_y4m(const std::filesystem::path& path) {
  Y4m y;
  std::vector<std::uint8_t> b = read_file(path);
  auto nl = std::find(b.begin(), b.end(), '\n');
  if (nl == b.end()) {
    y.error = "no header line";
    return y;
  }
  y.header.assign(b.begin(), nl);
  if (y.header.rfind("YUV4MPEG2 ", 0) != 0) {
    y.error = "not YUV4MPEG2";
    return y;
  }
  std::istringstream fields(y.header.substr(10));
  for (std::string f; fields >> f;) {
    if (f[0] == 'W') y.width = std::stoi(f.substr(1));
    if (f[0] == 'H') y.height = std::stoi(f.substr(1));
  }
  // Chroma planes have half the width and height, so both must be even. A header without a W or H
  // field leaves the 0 default and is caught here too.
  if (y.width <= 0 || y.height <= 0 || y.width % 2 || y.height % 2) {
    y.error = "bad size";
    return y;
  }
  // One luma byte per pixel plus two quarter-size chroma planes: 640x480 gives 307200 + 2 * 76800
  // = 460800 bytes.
  const std::size_t frame_bytes = static_cast<std::size_t>(y.width) * y.height * 3 / 2;
  std::size_t at = static_cast<std::size_t>(nl - b.begin()) + 1;
  while (at < b.size()) {
    if (b.size() - at < 6 || std::memcmp(&b[at], "FRAME", 5) != 0) {
      y.error = "no FRAME marker at byte " + std::to_string(at);
      return y;
    }
    while (at < b.size() && b[at] != '\n') ++at;  // frame parameters, if any
    ++at;
    if (b.size() - at < frame_bytes) {
      y.error = "truncated frame";
      return y;
    }
    y.frames.emplace_back(b.begin() + static_cast<std::ptrdiff_t>(at),
                          b.begin() + static_cast<std::ptrdiff_t>(at + frame_bytes));
    at += frame_bytes;
  }
  return y;
}

namespace {
// The top byte is widened to unsigned first, because a byte promotes to int and 0x80 or more
// shifted by 24 would reach the sign bit.
std::uint32_t le32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24); }
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t be32(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
}  // namespace

Wav read_wav(const std::filesystem::path& path) { return decode_wav(read_file(path)); }

Wav decode_wav(const std::vector<std::uint8_t>& b) {
  Wav w;
  if (b.size() < 12 || std::memcmp(&b[0], "RIFF", 4) || std::memcmp(&b[8], "WAVE", 4)) {
    w.error = "not RIFF WAVE";
    return w;
  }
  // The RIFF size leaves out its own 8-byte header, so a file of 48 bytes must say 40.
  if (le32(&b[4]) != b.size() - 8) {
    w.error = "RIFF size " + std::to_string(le32(&b[4])) + " but file holds " + std::to_string(b.size() - 8);
    return w;
  }
  std::size_t at = 12;
  bool have_fmt = false;
  while (at + 8 <= b.size()) {
    std::uint32_t size = le32(&b[at + 4]);
    if (at + 8 + size > b.size()) {
      w.error = "chunk runs past the end";
      return w;
    }
    const std::uint8_t* body = &b[at + 8];
    if (!std::memcmp(&b[at], "fmt ", 4)) {
      if (le16(body) != 1) w.error = "not PCM";
      w.channels = le16(body + 2);
      w.rate = le32(body + 4);
      w.bits = le16(body + 14);
      if (le32(body + 8) != w.rate * w.channels * w.bits / 8) w.error = "bad byte rate";
      have_fmt = true;
    } else if (!std::memcmp(&b[at], "data", 4)) {
      if (!have_fmt) w.error = "data before fmt";
      for (std::uint32_t i = 0; i + 1 < size; i += 2) w.samples.push_back(static_cast<std::int16_t>(le16(body + i)));
    }
    // Chunks are padded to an even length and the pad byte is not counted in size: a 5-byte chunk
    // advances by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  if (!have_fmt && w.error.empty()) w.error = "no fmt chunk";
  return w;
}

Png decode_png(const std::vector<std::uint8_t>& b) {
  Png p;
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (b.size() < 8 || std::memcmp(b.data(), kSignature, 8)) {
    p.error = "no PNG signature";
    return p;
  }
  std::vector<std::uint8_t> idat;
  bool ended = false;
  std::size_t at = 8;
  while (at + 12 <= b.size() && !ended) {
    std::uint32_t size = be32(&b[at]);
    if (at + 12 + size > b.size()) {
      p.error = "chunk runs past the end";
      return p;
    }
    const std::uint8_t* type = &b[at + 4];
    // The CRC covers the four type bytes and the data, but not the length field, hence size + 4.
    if (host::crc32(type, size + 4) != be32(&b[at + 8 + size])) {
      p.error = "bad chunk CRC";
      return p;
    }
    const std::uint8_t* body = type + 4;
    if (!std::memcmp(type, "IHDR", 4)) {
      p.width = static_cast<int>(be32(body));
      p.height = static_cast<int>(be32(body + 4));
      if (body[8] != 8 || body[9] != 2 || body[12] != 0) p.error = "not 8-bit RGB without interlace";
    } else if (!std::memcmp(type, "IDAT", 4)) {
      // The IDAT chunks together form one zlib stream that may be split at any byte, so they are
      // joined before inflating.
      idat.insert(idat.end(), body, body + size);
    } else if (!std::memcmp(type, "IEND", 4)) {
      ended = true;
    }
    at += 12 + size;
  }
  if (!ended) p.error = "no IEND";
  if (!p.error.empty()) return p;
  const std::size_t row = static_cast<std::size_t>(p.width) * 3;
  // Each row carries one filter byte ahead of its pixels: 320x400 takes (960 + 1) * 400 = 384400
  // bytes.
  std::vector<std::uint8_t> raw((row + 1) * p.height);
  uLongf raw_size = static_cast<uLongf>(raw.size());
  // uncompress fails when the data would overflow raw, and sets raw_size to what it wrote, so the
  // second test catches data that is too short.
  if (uncompress(raw.data(), &raw_size, idat.data(), static_cast<uLong>(idat.size())) != Z_OK ||
      raw_size != raw.size()) {
    p.error = "image data does not inflate to the image size";
    return p;
  }
  for (int y = 0; y < p.height; ++y) {
    const std::uint8_t* line = &raw[y * (row + 1)];
    // Filter 0 means the row is stored unchanged; other filters would need undoing before the copy
    // below.
    if (line[0] != 0) {
      p.error = "a filter this reader does not know";
      return p;
    }
    p.rgb.insert(p.rgb.end(), line + 1, line + 1 + row);
  }
  return p;
}

Png read_png(const std::filesystem::path& path) { return decode_png(read_file(path)); }

TempDir::TempDir(const std::string& name) {
  // The process id keeps test programs running at the same time apart. Within one process, reusing
  // a name empties the earlier folder.
  path_ = std::filesystem::temp_directory_path() / ("host_test_" + name + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  if (std::getenv("HOST_TEST_KEEP")) return;  // to look at what a test wrote
  // With an error_code a failed removal is ignored; an exception leaving a destructor would end
  // the test program.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace host_test
