#include <gtest/gtest.h>

#include "tests/platform/vga/vga_fixture.h"

namespace vga_test {
namespace {

TEST(Smoke, Mode13hFrame) {
  VgaMachine pc;
  pc.set_mode(0x13);
  pc.m.write8(0xA000, 5, 4);
  pc.next_frame();
  pc.next_frame();
  EXPECT_EQ(pc.sink.last.width, 320);
  EXPECT_EQ(pc.sink.last.height, 400);
  EXPECT_EQ(pc.sink.pixel(5, 0), rgb6(42, 0, 0));
  EXPECT_EQ(pc.sink.pixel(5, 1), rgb6(42, 0, 0));
  EXPECT_EQ(pc.sink.pixel(5, 2), 0u);
  EXPECT_EQ(pc.sink.pixel(4, 0), 0u);
  EXPECT_NEAR(pc.sink.last.refresh_hz(), 70.086, 0.001);
}

}  // namespace
}  // namespace vga_test
