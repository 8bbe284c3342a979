/*
 * Compares two RGB pictures held as byte vectors and turns the result into one line of text that a
 * test can print.
 */
#include "tests/host/image_compare.h"

#include <cstdio>

namespace host_test {

std::string compare_images(const std::vector<std::uint8_t>& actual, const std::vector<std::uint8_t>& expected,
                           int width) {
  if (actual.size() != expected.size())
    return "sizes differ: " + std::to_string(actual.size()) + " bytes against " + std::to_string(expected.size());
  std::size_t differing = 0, first = 0;
  for (std::size_t i = 0; i < actual.size(); i += 3)
    if (actual[i] != expected[i] || actual[i + 1] != expected[i + 1] || actual[i + 2] != expected[i + 2])
      if (differing++ == 0) first = i;
  if (!differing) return "";
  char text[200];
  // Three bytes make a pixel: with width 320, first = 1932 is pixel 644, reported as (4, 2).
  std::size_t pixel = first / 3;
  std::snprintf(text, sizeof text, "%zu pixels differ; first at (%zu, %zu): (%d,%d,%d) where (%d,%d,%d) is expected",
                differing, pixel % width, pixel / width, actual[first], actual[first + 1], actual[first + 2],
                expected[first], expected[first + 1], expected[first + 2]);
  return text;
}

}  // namespace host_test
