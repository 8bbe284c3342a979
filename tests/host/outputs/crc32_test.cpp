#include "host/outputs/crc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace host {
namespace {

TEST(Crc32, KnownValues) {
  auto crc_of = [](const char* s) { return crc32(reinterpret_cast<const std::uint8_t*>(s), std::strlen(s)); };
  EXPECT_EQ(crc_of(""), 0x00000000u);
  EXPECT_EQ(crc_of("123456789"), 0xCBF43926u);  // the standard check value
  EXPECT_EQ(crc_of("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
  const std::uint8_t iend[] = {'I', 'E', 'N', 'D'};
  EXPECT_EQ(crc32(iend, 4), 0xAE426082u);  // every PNG ends with it
}

TEST(Crc32, ContinuesARunningChecksum) {
  const std::uint8_t data[] = "123456789";
  EXPECT_EQ(crc32(data + 4, 5, crc32(data, 4)), 0xCBF43926u);
}

// Large buffers take the folding path where the processor has it: every
// length around its 16- and 64-byte steps, every start alignment and running
// values must give the table's result.
TEST(Crc32, FoldingPathAgreesWithTheTableForEveryLengthAndAlignment) {
  std::vector<std::uint8_t> data(5000);
  std::uint32_t seed = 12345;
  for (auto& b : data) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  for (std::size_t offset = 0; offset < 16; offset += 5) {
    for (std::size_t size = 0; size <= 300; ++size) {
      for (std::uint32_t start : {0u, 0xFFFFFFFFu, 0x12345678u}) {
        ASSERT_EQ(crc32(data.data() + offset, size, start), reference_crc32(data.data() + offset, size, start))
            << "offset " << offset << " size " << size << " start " << start;
      }
    }
  }
  for (std::size_t size : {1023u, 1024u, 4096u, 4999u}) {
    EXPECT_EQ(crc32(data.data() + 1, size), reference_crc32(data.data() + 1, size)) << size;
  }
  const std::vector<std::uint8_t> zeros(960, 0), ones(960, 0xFF);
  EXPECT_EQ(crc32(zeros.data(), zeros.size()), reference_crc32(zeros.data(), zeros.size()));
  EXPECT_EQ(crc32(ones.data(), ones.size()), reference_crc32(ones.data(), ones.size()));
}

// Joining the CRCs of equal pieces gives the CRC of the pieces one after the
// other, on the fast path and the reference path alike: for one piece and
// many, empty pieces, pieces around the 4- and 64-byte steps and a frame
// line's size, starting at odd addresses.
TEST(Crc32, JoinedPiecesGiveTheChecksumOfTheWhole) {
  std::vector<std::uint8_t> data(20000);
  std::uint32_t seed = 777;
  for (auto& b : data) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  for (std::size_t length : {0u, 1u, 3u, 4u, 5u, 63u, 64u, 960u, 1920u}) {
    for (std::size_t count : {1u, 2u, 3u, 10u}) {
      const std::uint8_t* whole = data.data() + 13;
      std::vector<std::uint32_t> crcs;
      for (std::size_t i = 0; i < count; ++i) crcs.push_back(crc32(whole + i * length, length));
      const Crc32Pieces pieces(length, count);
      const std::uint32_t want = reference_crc32(whole, length * count);
      EXPECT_EQ(pieces.join(crcs.data()), want) << count << " x " << length;
      EXPECT_EQ(pieces.reference_join(crcs.data()), want) << count << " x " << length;
    }
  }
  EXPECT_EQ(Crc32Pieces(960, 0).join(nullptr), 0u) << "no pieces: the CRC of nothing";
}

}  // namespace
}  // namespace host
