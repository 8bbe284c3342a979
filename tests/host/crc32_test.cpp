#include "host/crc32.h"

#include <gtest/gtest.h>

#include <cstring>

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

}  // namespace
}  // namespace host
