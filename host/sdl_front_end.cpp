#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "host/canvas.h"
#include "host/pacing.h"
#include "host/png_writer.h"
#include "host/recorder.h"
#include "host/window_front_end.h"
#include "platform/core/errors.h"

namespace host {
namespace {

constexpr int kAudioRate = 44'100;
// Queue limits in frames of stereo sound: about 20, 60 and 150 ms.
constexpr AudioQueueLimits kQueueLimits{882, 2646, 6615};

std::chrono::nanoseconds wall_now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

// The SDL2 window: the canvas letterboxed into the window, the frames shown
// at their own moments of the wall clock, the sound queued on the device.
class SdlFrontEnd : public FrontEnd {
 public:
  SdlFrontEnd(const std::string& name, const Options& options) : name_(name), options_(options) {}
  ~SdlFrontEnd() override { close(); }

  bool open(std::string& why_not);
  void on_frame(const pc::FrameImage& frame) override;
  void on_audio(const std::int16_t* stereo, std::size_t frames) override {
    if (audio_) pending_.insert(pending_.end(), stereo, stereo + 2 * frames);
  }
  void finish(pc::Picos, std::uint64_t) override { close(); }

 private:
  void open_audio();
  void poll_events();
  void wait(std::chrono::nanoseconds how_long);
  SDL_Rect picture_rect();
  void feed_audio();
  void close();

  std::string name_;
  Options options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_AudioDeviceID audio_ = 0;
  bool sdl_started_ = false;
  bool audio_started_ = false;
  Canvas canvas_;
  Pacer pacer_;
  std::vector<std::int16_t> pending_;
  std::vector<std::uint8_t> readback_;
};

bool SdlFrontEnd::open(std::string& why_not) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C stays the host's
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  // Only the display systems the environment names: left to itself SDL goes
  // on to its offscreen driver, a window nobody sees, when the display named
  // cannot be reached. SDL_VIDEODRIVER, when set, still has the last word.
  std::string drivers;
  if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland) drivers = "wayland";
  if (const char* x11 = std::getenv("DISPLAY"); x11 && *x11) drivers += drivers.empty() ? "x11" : ",x11";
  if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  sdl_started_ = true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why_not = SDL_GetError();
    close();
    return false;
  }
  // Start at the largest whole multiple of the canvas that fits comfortably.
  int scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
    scale = std::max(1, std::min(usable.w * 4 / 5 / kCanvasWidth, usable.h * 4 / 5 / kCanvasHeight));
  window_ = SDL_CreateWindow(name_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kCanvasWidth * scale,
                             kCanvasHeight * scale, SDL_WINDOW_RESIZABLE);
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_)
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, kCanvasWidth,
                                 kCanvasHeight);
  if (!texture_) {
    why_not = SDL_GetError();
    close();
    return false;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  open_audio();
  return true;
}

// Sound libraries that find no device print their own diagnostics on
// standard error; the host says it in one line instead.
class QuietStderr {
 public:
  QuietStderr() : saved_(dup(STDERR_FILENO)) {
    int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

void SdlFrontEnd::open_audio() {
  std::string failure;
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      failure = SDL_GetError();
    } else {
      SDL_AudioSpec want{};
      want.freq = kAudioRate;
      want.format = AUDIO_S16SYS;
      want.channels = 2;
      want.samples = 512;
      SDL_AudioSpec have{};
      audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
      if (!audio_) {
        failure = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
      }
    }
  }
  if (!failure.empty())
    std::fprintf(stderr, "%s: no sound device (%s), the show runs silently\n", name_.c_str(), failure.c_str());
}

void SdlFrontEnd::close() {
  if (audio_) {
    SDL_CloseAudioDevice(audio_);
    audio_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (sdl_started_) SDL_Quit();  // the host is SDL's only user: release all of it
  sdl_started_ = false;
}

void SdlFrontEnd::poll_events() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
      throw pc::RunStopped("window closed");
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) throw pc::RunStopped("escape");
  }
}

// Sleeps, looking at the window's events every few milliseconds.
void SdlFrontEnd::wait(std::chrono::nanoseconds how_long) {
  auto until = wall_now() + how_long;
  for (;;) {
    poll_events();
    auto left = until - wall_now();
    if (left <= std::chrono::nanoseconds{0}) return;
    std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(left, std::chrono::milliseconds(5)));
  }
}

SDL_Rect SdlFrontEnd::picture_rect() {
  int w = kCanvasWidth, h = kCanvasHeight;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  Rect r = letterbox(w, h);
  return SDL_Rect{r.x, r.y, r.w, r.h};
}

void SdlFrontEnd::on_frame(const pc::FrameImage& frame) {
  render_canvas(frame, canvas_);
  wait(pacer_.wait_before(frame.display_time, wall_now()));

  SDL_UpdateTexture(texture_, nullptr, canvas_.rgb.data(), kCanvasWidth * 3);
  SDL_Rect r = picture_rect();
  // Whole multiples stay sharp; other sizes are smoothed.
  bool whole = r.w % kCanvasWidth == 0 && r.h % kCanvasHeight == 0;
  SDL_SetTextureScaleMode(texture_, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &r);
  if (!options_.canvas_dir.empty() && frame.number % options_.every == 0) {
    // What the window shows, read back from it (before the buffers swap).
    readback_.resize(static_cast<std::size_t>(r.w) * r.h * 3);
    if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGB24, readback_.data(), r.w * 3) == 0)
      write_png(Recorder::still_path(options_.canvas_dir, "canvas", frame.number), r.w, r.h, readback_.data());
  }
  SDL_RenderPresent(renderer_);
  feed_audio();
  poll_events();
}

void SdlFrontEnd::feed_audio() {
  if (!audio_) return;
  std::size_t queued = SDL_GetQueuedAudioSize(audio_) / 4;
  AudioQueuePlan plan = plan_audio_queue(queued, pending_.size() / 2, kQueueLimits);
  if (plan.pad) {
    std::vector<std::int16_t> silence(2 * plan.pad, 0);
    SDL_QueueAudio(audio_, silence.data(), static_cast<Uint32>(silence.size() * 2));
  }
  std::size_t first = 2 * plan.drop;
  if (first < pending_.size())
    SDL_QueueAudio(audio_, pending_.data() + first, static_cast<Uint32>((pending_.size() - first) * 2));
  pending_.clear();
  if (!audio_started_) {
    SDL_PauseAudioDevice(audio_, 0);
    audio_started_ = true;
  }
}

}  // namespace

std::unique_ptr<FrontEnd> open_window(const std::string& name, const Options& options, std::string& why_not) {
  auto front = std::make_unique<SdlFrontEnd>(name, options);
  if (!front->open(why_not)) return nullptr;
  return front;
}

}  // namespace host
