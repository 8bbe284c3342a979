#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace host_test {

// Empty when the two RGB pictures (rows of `width` pixels) are equal;
// otherwise how many pixels differ and the first of them.
std::string compare_images(const std::vector<std::uint8_t>& actual, const std::vector<std::uint8_t>& expected,
                           int width);

}  // namespace host_test
