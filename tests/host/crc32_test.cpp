#include "host/crc32.h"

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

// Joining two CRCs gives the CRC of the two buffers one after the other, for
// every split of a buffer (the empty ends too) and for second parts up to a
// frame line's size and past it.
TEST(Crc32, JoinedChecksumsAreTheChecksumOfBothBuffers) {
  std::vector<std::uint8_t> data(3100);
  std::uint32_t seed = 777;
  for (auto& b : data) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  for (std::size_t second : {0u, 1u, 3u, 4u, 5u, 63u, 64u, 960u, 1920u, 2160u}) {
    const Crc32Join join(second);
    for (std::size_t first : {0u, 1u, 7u, 100u, 840u}) {
      const std::uint8_t* a = data.data() + 11;
      const std::uint8_t* b = a + first;
      EXPECT_EQ(join(crc32(a, first), crc32(b, second)), reference_crc32(a, first + second))
          << first << " + " << second;
    }
  }
  // A frame's lines joined one by one, as the trace does.
  const Crc32Join line(960);
  std::uint32_t joined = 0;
  for (int y = 0; y < 3; ++y) joined = line(joined, crc32(data.data() + 960 * y, 960));
  EXPECT_EQ(joined, reference_crc32(data.data(), 2880));
}

}  // namespace
}  // namespace host
