// The window front end under a private X server: what the window shows,
// read back from it, matches the headless canvas pixel for pixel, the run is
// the same run, and Escape or closing the window ends it cleanly.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>
#include <thread>

#include "tests/host/file_readers.h"
#include "host/canvas.h"
#include "host/outputs/still_folder.h"
#include "host/run.h"
#include "tests/host/image_compare.h"
#include "tests/host/mode_program.h"
#include "tests/host/run_support.h"
#include "tests/host/window/x11_screenshot.h"
#include "tests/host/window/xvfb.h"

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
    host_test::Png shown = host_test::read_png(still_path(dir / "window", "canvas", after[0].number));
    host_test::Png headless_canvas =
        host_test::read_png(still_path(dir / "headless", "canvas", after[0].number));
    ASSERT_EQ(shown.error, "");
    ASSERT_EQ(headless_canvas.error, "");
    ASSERT_EQ(shown.width, kCanvasWidth);
    ASSERT_EQ(shown.height, kCanvasHeight);
    EXPECT_EQ(host_test::compare_images(shown.rgb, headless_canvas.rgb, kCanvasWidth), "");

    EXPECT_EQ(host_test::compare_images(shown.rgb, expected_canvas(mode).rgb, kCanvasWidth), "");
  }
}

// The window's canvas stills go through the same door as every still: the
// frames that get one are the recorder's (--every), and a still's name that
// comes to lead to a data file while the show runs is refused, the data file
// left whole.
std::filesystem::path g_stills, g_module;
void link_the_next_stills_to_the_module(const std::string&) {
  if (g_stills.empty()) return;
  for (std::uint64_t n = 1; n <= 1000; ++n)
    if (!std::filesystem::exists(std::filesystem::symlink_status(still_path(g_stills, "canvas", n))))
      std::filesystem::create_symlink(g_module, still_path(g_stills, "canvas", n));
  g_stills.clear();
}

TEST_F(WindowTest, WindowStillsAreTheRecordersStills) {
  host_test::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  TempDir dir("window_stills");
  std::filesystem::create_directories(dir / "data");
  g_module = dir / "data" / "jx_torvi.s3m";
  std::ofstream(g_module) << "module";
  const std::string_view reads[] = {"jx_torvi.s3m"};
  RunOutcome every = host_test::run_host(
      host_test::mode_program,
      {"--data", (dir / "data").string(), "--canvas", (dir / "every").string(), "--every", "3"},
      reads);
  ASSERT_EQ(every.exit_code, 0) << every.errors;
  std::size_t stills = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "every")) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(std::stoull(name.substr(7, 6)) % 3, 0u) << name;
    EXPECT_EQ(host_test::read_png(entry.path()).error, "") << name;
    ++stills;
  }
  EXPECT_GE(stills, 2u);

  g_stills = dir / "refused";
  host_test::on_mode_shown = link_the_next_stills_to_the_module;
  RunOutcome refused = host_test::run_host(
      host_test::mode_program, {"--data", (dir / "data").string(), "--canvas", (dir / "refused").string()}, reads);
  host_test::on_mode_shown = nullptr;
  EXPECT_EQ(refused.exit_code, kExitHostError);
  EXPECT_EQ(refused.errors.rfind("host_test: will not write '" + (dir / "refused").string() + "/canvas_", 0), 0u)
      << refused.errors;
  const std::string why = "': it is the data file \"jx_torvi.s3m\" that the program reads\n";
  EXPECT_EQ(refused.errors.find(why), refused.errors.size() - why.size()) << refused.errors;
  EXPECT_EQ(host_test::read_text(g_module), "module");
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

// Mode 13h in three colours: a picture, then a band of rows changed (the
// window sends only what changed), then the same picture once more. Each is
// screenshot after it has been shown for a few frames.
std::vector<std::vector<std::uint8_t>> g_band_shots;
std::vector<std::vector<std::uint8_t>> g_band_wanted;

// The canvas of that picture with the band in colour `band_colour` (0: the
// pattern of the rest).
host::Canvas band_canvas(int band_colour) {
  pc::FrameImage f;
  f.width = 320;
  f.height = 400;
  f.rgb.resize(320 * 400 * 3);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 320; ++x) {
      const int row = y / 2;  // double scan
      const bool band = row >= 90 && row < 110 && band_colour != 0;
      const int colour = band ? band_colour : ((x / 8 + row / 8) % 2 ? 1 : 2);
      std::uint8_t* p = &f.rgb[static_cast<std::size_t>(y * 320 + x) * 3];
      p[0] = colour == 1 || colour == 3 ? 255 : 0;
      p[1] = colour == 2 || colour == 3 ? 255 : 0;
      p[2] = colour == 3 ? 255 : 0;
    }
  host::Canvas canvas;
  host::render_canvas(f, canvas);
  return canvas;
}

void program_with_a_changing_band(pc::Pc& pc) {
  host_test::set_bios_mode(pc, 0x13);
  host_test::set_dac(pc, 0, 0, 0, 0);
  host_test::set_dac(pc, 1, 63, 0, 0);
  host_test::set_dac(pc, 2, 0, 63, 0);
  host_test::set_dac(pc, 3, 63, 63, 63);
  auto draw_band = [&](int colour) {
    for (int row = 90; row < 110; ++row)
      for (int x = 0; x < 320; ++x)
        pc.machine.write8(0xA000, static_cast<std::uint16_t>(320 * row + x),
                          static_cast<std::uint8_t>(colour ? colour : ((x / 8 + row / 8) % 2 ? 1 : 2)));
  };
  for (int row = 0; row < 200; ++row)
    for (int x = 0; x < 320; ++x)
      pc.machine.write8(0xA000, static_cast<std::uint16_t>(320 * row + x),
                        static_cast<std::uint8_t>((x / 8 + row / 8) % 2 ? 1 : 2));
  const int bands[] = {0, 3, 0};
  for (std::size_t shot = 0; shot < std::size(bands); ++shot) {
    draw_band(bands[shot]);
    host_test::wait_frames(pc, 3);
    for (int attempt = 0; attempt < 40; ++attempt) {
      g_band_shots[shot] = host_test::grab_screen_middle(kCanvasWidth, kCanvasHeight);
      if (g_band_shots[shot] == g_band_wanted[shot]) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  host_test::dos_exit(pc, 0);
}

TEST_F(WindowTest, ARowsBandChangedAndChangedBackShowsAsTheCanvasDoes) {
  host_test::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  g_band_wanted = {band_canvas(0).rgb, band_canvas(3).rgb, band_canvas(0).rgb};
  g_band_shots.assign(3, {});
  TempDir dir("window_band");
  RunOutcome window = host_test::run_host(program_with_a_changing_band, {"--data", dir.path().string()});
  ASSERT_EQ(window.exit_code, 0) << window.errors;
  for (std::size_t shot = 0; shot < 3; ++shot) {
    SCOPED_TRACE("screenshot " + std::to_string(shot));
    EXPECT_EQ(host_test::compare_images(g_band_shots[shot], g_band_wanted[shot], kCanvasWidth), "");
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

// Mode 13h for about half a minute, unless something ends the run first.
void long_program(pc::Pc& pc) {
  host_test::set_bios_mode(pc, 0x13);
  host_test::wait_frames(pc, 2000);
  host_test::dos_exit(pc, 9);
}

// Runs long_program in a window in a child process (whatever happens to its
// display cannot touch the test's), does `to_the_display` once the video
// holds ten frames, and checks that the run then ends as closing the window
// does: exit code 0, nothing on standard error, every file complete.
template <class Act>
void expect_a_clean_end_when(Act to_the_display) {
  TempDir dir("window_lost");
  const std::filesystem::path video = dir / "v.y4m", audio = dir / "a.wav", errors = dir / "errors";
  std::fflush(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, STDERR_FILENO);
    _exit(run_program("host_test", long_program,
                      {"--data", dir.path().string(), "--trace", (dir / "t").string(), "--video", video.string(),
                       "--audio", audio.string()}));
  }
  const std::uintmax_t frame_bytes = 640 * 480 * 3 / 2 + 6;
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto video_size = [&] {
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(video, ec);
    return ec ? 0 : size;  // not there yet
  };
  while (video_size() < 10 * frame_bytes && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  to_the_display();
  int status = 0;
  give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > give_up) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      FAIL() << "the run went on without its display";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << host_test::read_text(errors);
  EXPECT_EQ(host_test::read_text(errors), "");
  host_test::Y4m y4m = host_test::read_y4m(video);
  host_test::Wav wav = host_test::read_wav(audio);
  EXPECT_EQ(y4m.error, "");
  EXPECT_EQ(wav.error, "");
  EXPECT_GE(y4m.frames.size(), 10u);
  EXPECT_NEAR(wav.samples.size() / 2 / 44'100.0, y4m.frames.size() / 60.0, 1.0 / 60);
  std::vector<std::string> trace = host_test::read_lines(dir / "t");
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(host_test::trace_frames({trace.back()}).size(), 1u) << "the trace ends on a whole frame line";
}

TEST_F(WindowTest, ALostDisplayEndsTheRunAsClosingTheWindowDoes) {
  host_test::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  expect_a_clean_end_when([&] { xvfb_.stop(); });
}

TEST_F(WindowTest, AWindowDestroyedFromOutsideEndsTheRunAsClosingItDoes) {
  host_test::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  // Another client destroys every window on the screen: the run's.
  expect_a_clean_end_when([] { ASSERT_TRUE(host_test::destroy_every_window()); });
}

// Whether the run's window is in full-screen mode now (the front end keeps
// the window to itself; SDL knows it by its id).
bool window_is_full_screen() {
  for (Uint32 id = 1; id < 1000; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) return SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  ADD_FAILURE() << "no window";
  return false;
}

// F11, then Alt+Enter, then F11 again, each a few frames after the other,
// noting each time whether the window was in full-screen mode.
std::vector<bool> g_full_screen;
void program_toggling_full_screen(pc::Pc& pc) {
  host_test::set_bios_mode(pc, 0x13);
  g_full_screen.push_back(window_is_full_screen());
  for (auto [key, mod] : {std::pair{SDLK_F11, KMOD_NONE}, {SDLK_RETURN, KMOD_LALT}, {SDLK_F11, KMOD_NONE},
                          {SDLK_RETURN, KMOD_NONE}}) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = static_cast<Uint16>(mod);
    SDL_PushEvent(&e);
    host_test::wait_frames(pc, 5);
    g_full_screen.push_back(window_is_full_screen());
  }
  host_test::dos_exit(pc, 0);
}

// (Without a window manager the X server does not resize the window; where
// the picture goes on a full screen is window_layout's, tested with it.)
TEST_F(WindowTest, F11AndAltEnterToggleTheFullScreen) {
  host_test::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  TempDir dir("window_full_screen");
  g_full_screen.clear();
  RunOutcome r = host_test::run_host(program_toggling_full_screen, {"--data", dir.path().string()});
  ASSERT_EQ(r.exit_code, 0) << r.errors;
  // Enter without Alt changes nothing.
  EXPECT_EQ(g_full_screen, (std::vector<bool>{false, true, false, true, true}));
}

}  // namespace
}  // namespace host
