#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "programs/showone/showone.h"
#include "programs/showtwo/showtwo.h"
#include "tests/frame/dos_log.h"
#include "tests/frame/temp_folder.h"

namespace {

// The names a run opened, which the program's list of its data files (the
// host keeps every output off them) must hold, no more, no fewer.
std::set<std::string> opened_names(const frame_test::ProgramLog& log) {
  std::set<std::string> names;
  for (const auto& d : log.dos)
    if (d.ah == 0x3D) names.insert(d.name);
  return names;
}
std::set<std::string> listed(std::span<const std::string_view> files) {
  return std::set<std::string>(files.begin(), files.end());
}

// showone from start to exit, with and without its music module.
class ShowOneRun : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
      const std::filesystem::path module = std::filesystem::path(DEMO_DATA_DIR) / "jx_torvi.s3m";
      ASSERT_TRUE(std::filesystem::exists(module)) << module;
      std::filesystem::copy_file(module, folder.path() / "jx_torvi.s3m");
    }
    // The window cube's picture.
    std::filesystem::copy_file(std::filesystem::path(DEMO_DATA_DIR) / "fendo1.dat", folder.path() / "fendo1.dat");
    // The maze walk's wall textures.
    std::filesystem::copy_file(std::filesystem::path(DEMO_DATA_DIR) / "3DENG.DAT", folder.path() / "3DENG.DAT");
    pc = std::make_unique<pc::Pc>(folder.path());
    log = frame_test::run_program(*pc, &showone_main);
  }
  frame_test::TempFolder folder;
  std::unique_ptr<pc::Pc> pc;
  frame_test::ProgramLog log;
};

TEST_P(ShowOneRun, RunsItsPartsOverTheMusicAndExitsWithZero) {
  EXPECT_EQ(log.exit_code, 0);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"music start", "part run_star_twister begin",
                                                   "part run_star_twister end", "part run_window_cube begin",
                                                   "part run_window_cube end", "part run_three_lights begin",
                                                   "part run_three_lights end", "part run_maze_walk begin",
                                                   "part run_maze_walk end", "music stop"}));
  ASSERT_GE(log.dos.size(), 4u);
  EXPECT_EQ(log.dos[0].ah, 0x4A);
  EXPECT_EQ(log.dos[0].bx, 0x6400);
  EXPECT_EQ(log.dos[1].ah, 0x48);
  EXPECT_EQ(log.dos[1].bx, 0x80);
  EXPECT_EQ(log.dos[log.dos.size() - 2].ah, 0x49);
  EXPECT_EQ(log.dos[log.dos.size() - 2].es, log.trace.front().ss);
  EXPECT_EQ(log.dos.back().ah, 0x4C);
  EXPECT_EQ(log.dos.back().al, 0);
  // The module is opened by name from the current directory and read when it is there.
  const auto opens = std::count_if(log.dos.begin(), log.dos.end(),
                                   [](const auto& d) { return d.ah == 0x3D && d.name == "jx_torvi.s3m"; });
  EXPECT_EQ(opens, 1);
  const auto picture_opens = std::count_if(log.dos.begin(), log.dos.end(),
                                           [](const auto& d) { return d.ah == 0x3D && d.name == "fendo1.dat"; });
  EXPECT_EQ(picture_opens, 1);
  const auto reads = std::count_if(log.dos.begin(), log.dos.end(), [](const auto& d) { return d.ah == 0x3F; });
  const auto texture_opens = std::count_if(log.dos.begin(), log.dos.end(),
                                           [](const auto& d) { return d.ah == 0x3D && d.name == "3DENG.DAT"; });
  EXPECT_EQ(texture_opens, 1);
  EXPECT_EQ(reads > 2, GetParam());  // the module's reads besides the picture's and the textures' one each
  EXPECT_EQ(opened_names(log), listed(showone_data_files()));
  EXPECT_TRUE(log.trace.front().interrupts_enabled);
}

TEST_P(ShowOneRun, EveryPartFreesTheBlocksItAllocates) {
  for (std::size_t i = 0; i < log.trace.size(); ++i) {
    const std::string& line = log.trace[i].line;
    if (!line.ends_with(" begin")) continue;
    const std::string end = line.substr(0, line.size() - 5) + "end";
    const int j = log.find(end);
    ASSERT_GT(j, static_cast<int>(i)) << end;
    EXPECT_EQ(log.trace[static_cast<std::size_t>(j)].blocks, log.trace[i].blocks) << line;
  }
}

TEST_P(ShowOneRun, EndsInTheLastPartsModeWithABlackPalette) {
  // The maze walk ends the show: mode_256x240 as the window cube set it, the
  // page drawn last (0) shown, every colour faded to black, the border black.
  EXPECT_EQ(pc->vga.crtc().r[0x09], 0x41);
  EXPECT_EQ(pc->vga.crtc().r[0x13], 0x20);
  EXPECT_EQ(pc->vga.crtc().start_address(), 0);
  for (int c = 0; c < 256; ++c) ASSERT_EQ(pc->vga.dac().colour(c), (std::array<std::uint8_t, 3>{0, 0, 0})) << c;
  EXPECT_EQ(pc->vga.attribute().overscan(), 0);
  // Only the parts' own mode 13h sets: nothing switches back to text mode.
  EXPECT_EQ(std::count(log.interrupts.begin(), log.interrupts.end(), 0x10), 2);
}

TEST(ShowTwoRun, StartsWithItsOwnConstantsAndExitsWithZero) {
  frame_test::TempFolder folder;
  pc::Pc pc(folder.path());
  const frame_test::ProgramLog log = frame_test::run_program(pc, &showtwo_main);
  EXPECT_EQ(log.exit_code, 0);
  ASSERT_GE(log.dos.size(), 2u);
  EXPECT_EQ(log.dos[0].ah, 0x4A);
  EXPECT_EQ(log.dos[0].bx, 0x3E80);
  EXPECT_EQ(std::count_if(log.dos.begin(), log.dos.end(), [](const auto& d) { return d.ah == 0x3D && d.name == "vek2.s3m"; }), 1);
  EXPECT_EQ(opened_names(log), listed(showtwo_data_files()));
  // The music plays around the parts, which run in the program's order.
  const std::vector<std::string> lines = log.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front(), "music start");
  EXPECT_EQ(lines.back(), "music stop");
  EXPECT_EQ(log.find("part run_spiral_typewriter begin"), 1);
  EXPECT_EQ(lines[lines.size() - 2], "part run_wobble_cube end");
  // It ends in the wobble cube's mode_320x240 with every colour black.
  EXPECT_EQ(pc.vga.crtc().r[0x09], 0x01);
  EXPECT_EQ(pc.vga.crtc().r[0x18], 0xE0);
  for (int c = 0; c < 256; ++c) ASSERT_EQ(pc.vga.dac().colour(c), (std::array<std::uint8_t, 3>{0, 0, 0})) << c;
}

INSTANTIATE_TEST_SUITE_P(Module, ShowOneRun, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "WithModule" : "WithoutModule"; });

}  // namespace
