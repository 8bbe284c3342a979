// The window front end under a private X server: what the window shows,
// read back from it, matches the headless canvas pixel for pixel, the run is
// the same run, and Escape or closing the window ends it cleanly.
#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "file_readers.h"
#include "host/canvas.h"
#include "host/recorder.h"
#include "image_compare.h"
#include "mode_program.h"
#include "run_support.h"
#include "x11_screenshot.h"
#include "xvfb.h"

namespace host {
namespace {

using host_test::RunOutcome;
using host_test::TempDir;

using host_test::expected_canvas;

// A real screenshot from the X server: the 640x480 area in the middle of the
// screen, where the window opens. The presentation may still be on its way
// to the server, so the grab is repeated for a moment until it shows the
// expected picture.
std::map<std::string, std::vector<std::uint8_t>> g_screenshots;
std::map<std::string, std::vector<std::uint8_t>> g_wanted;

void screenshot_mode(const std::string& name) {
  for (int attempt = 0; attempt < 40; ++attempt) {
    g_screenshots[name] = host_test::grab_screen_middle(kCanvasWidth, kCanvasHeight);
    if (g_screenshots[name] == g_wanted[name]) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
}

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!xvfb_.running()) GTEST_SKIP() << "no window test: " << xvfb_.why_not();
  }
  host_test::Xvfb xvfb_;
  host_test::ScopedEnv video_driver_{"SDL_VIDEODRIVER", "x11"};
  host_test::ScopedEnv wayland_{"WAYLAND_DISPLAY", nullptr};
};

TEST_F(WindowTest, WindowShowsWhatTheHeadlessCanvasShows) {
  host_test::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  TempDir dir("window_modes");
  RunOutcome headless = host_test::run_host(host_test::mode_program,
                                            {"--headless", "--data", dir.path().string(), "--trace",
                                             (dir / "headless.txt").string(), "--canvas", (dir / "headless").string()});
  ASSERT_EQ(headless.exit_code, 0) << headless.errors;
  RunOutcome window = host_test::run_host(host_test::mode_program,
                                          {"--data", dir.path().string(), "--trace", (dir / "window.txt").string(),
                                           "--canvas", (dir / "window").string()});
  ASSERT_EQ(window.exit_code, 0) << window.errors;
  EXPECT_EQ(window.errors, "");

  // The same run, frame for frame, whichever front end shows it.
  std::vector<std::string> lines = host_test::read_lines(dir / "window.txt");
  EXPECT_EQ(lines, host_test::read_lines(dir / "headless.txt"));

  for (const host_test::ModeExpectation& mode : host_test::expected_mode_frames()) {
    SCOPED_TRACE("mode " + mode.name);
    auto marker = std::find(lines.begin(), lines.end(), "mode " + mode.name);
    ASSERT_NE(marker, lines.end());
    std::vector<host_test::TraceFrame> after = host_test::trace_frames({marker + 1, lines.end()});
    ASSERT_FALSE(after.empty());
    host_test::Png shown = host_test::read_png(Recorder::still_path(dir / "window", "canvas", after[0].number));
    host_test::Png headless_canvas =
        host_test::read_png(Recorder::still_path(dir / "headless", "canvas", after[0].number));
    ASSERT_EQ(shown.error, "");
    ASSERT_EQ(headless_canvas.error, "");
    ASSERT_EQ(shown.width, kCanvasWidth);
    ASSERT_EQ(shown.height, kCanvasHeight);
    EXPECT_EQ(host_test::compare_images(shown.rgb, headless_canvas.rgb, kCanvasWidth), "");

    EXPECT_EQ(host_test::compare_images(shown.rgb, expected_canvas(mode).rgb, kCanvasWidth), "");
  }
}

TEST_F(WindowTest, ScreenshotsOfTheWindowMatchTheHeadlessCanvas) {
  host_test::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  std::vector<host_test::ModeExpectation> modes = host_test::expected_mode_frames();
  for (const host_test::ModeExpectation& mode : modes) g_wanted[mode.name] = expected_canvas(mode).rgb;
  g_screenshots.clear();
  host_test::on_mode_shown = screenshot_mode;
  TempDir dir("window_screenshots");
  RunOutcome window = host_test::run_host(host_test::mode_program, {"--data", dir.path().string()});
  host_test::on_mode_shown = nullptr;
  ASSERT_EQ(window.exit_code, 0) << window.errors;
  for (const host_test::ModeExpectation& mode : modes) {
    SCOPED_TRACE("mode " + mode.name);
    EXPECT_EQ(host_test::compare_images(g_screenshots[mode.name], g_wanted[mode.name], kCanvasWidth), "");
  }
}

// Mode 13h; after five frames the user acts on the window, then the program
// would go on for a long while.
SDL_Event g_user_event;
void program_with_user_event(pc::Pc& pc) {
  host_test::set_bios_mode(pc, 0x13);
  host_test::wait_frames(pc, 5);
  SDL_PushEvent(&g_user_event);
  host_test::wait_frames(pc, 2000);
  host_test::dos_exit(pc, 9);
}

TEST_F(WindowTest, EscapeOrClosingTheWindowEndsTheRunCleanly) {
  host_test::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  SDL_Event escape{};
  escape.type = SDL_KEYDOWN;
  escape.key.keysym.sym = SDLK_ESCAPE;
  SDL_Event close{};
  close.type = SDL_QUIT;
  for (const SDL_Event& e : {escape, close}) {
    g_user_event = e;
    TempDir dir("window_stop");
    RunOutcome r = host_test::run_host(program_with_user_event,
                                       {"--data", dir.path().string(), "--trace", (dir / "t").string(), "--video",
                                        (dir / "v.y4m").string(), "--audio", (dir / "a.wav").string()});
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    host_test::expect_complete_outputs_of_a_stopped_run(dir.path());
  }
}

void short_program(pc::Pc& pc) {
  host_test::set_bios_mode(pc, 0x13);
  host_test::wait_frames(pc, 3);
  host_test::dos_exit(pc, 4);
}

TEST_F(WindowTest, WithoutASoundDeviceTheWindowRunsSilently) {
  host_test::ScopedEnv audio("SDL_AUDIODRIVER", "no_such_driver");
  TempDir dir("window_silent");
  RunOutcome r = host_test::run_host(short_program, {"--data", dir.path().string(), "--trace", (dir / "t").string()});
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(r.errors.rfind("host_test: no sound device (", 0), 0u) << r.errors;
  EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
  EXPECT_GE(host_test::trace_frames(host_test::read_lines(dir / "t")).size(), 3u);
}

// A display that names no server: SDL must not fall back to a window nobody
// sees (its offscreen driver); the run goes headless and says so once.
TEST(WindowFallback, AnUnreachableDisplayRunsHeadlessWithOneNotice) {
  int number = 4000;
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) ++number;
  const std::string display = std::string(":").append(std::to_string(number));
  host_test::ScopedEnv x11("DISPLAY", display.c_str());
  host_test::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  host_test::ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
  host_test::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  TempDir dir("window_unreachable");
  RunOutcome r = host_test::run_host(short_program, {"--data", dir.path().string(), "--trace", (dir / "t").string()});
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(r.errors.rfind("host_test: no window (", 0), 0u) << r.errors;
  EXPECT_NE(r.errors.find("running headless"), std::string::npos) << r.errors;
  EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
  EXPECT_GE(host_test::trace_frames(host_test::read_lines(dir / "t")).size(), 3u);
}

void half_second_program(pc::Pc& pc) {
  host_test::set_bios_mode(pc, 0x13);
  host_test::wait_frames(pc, 35);  // 0.5 s of mode 13h
  host_test::dos_exit(pc, 0);
}

TEST_F(WindowTest, TheShowIsPacedToTheWallClock) {
  host_test::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  TempDir dir("window_pace");
  auto start = std::chrono::steady_clock::now();
  RunOutcome r = host_test::run_host(half_second_program, {"--data", dir.path().string()});
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.exit_code, 0) << r.errors;
  // The window shows the frames at their own moments: never faster than real time.
  EXPECT_GE(wall, 0.45);
}

}  // namespace
}  // namespace host
