#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/canvas.h"
#include "host/window/display_loss.h"
#include "host/window/leak_check.h"
#include "host/window/pacing.h"
#include "host/window/rgba_pixels.h"
#include "host/outputs/video_recorder.h"
#include "host/window/window_front_end.h"
#include "host/window/window_picture.h"
#include "platform/core/errors.h"

#ifdef HOST_LEAK_CHECK
// The sanitizer build's leak check, even without its suppressions file:
// D-Bus, which SDL starts with the video, keeps its allocations until the
// process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace host {
namespace {

constexpr int kAudioRate = 44'100;
// Queue limits in frames of stereo sound: about 20, 60 and 150 ms.
constexpr AudioQueueLimits kQueueLimits{882, 2646, 6615};

// Whether the renderer SDL picks first draws through a GL whose renderer is
// the processor (Mesa's llvmpipe, softpipe or swrast), asked of a hidden
// window of its own. The GL driver this loads keeps memory of its own until
// the process ends, and is unloaded before the leak check can name it.
bool accelerated_rendering_is_software_gl() {
  KeptBySystemLibraries driver_memory;
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
  if (!probe) return false;
  bool software = false;
  if (SDL_Renderer* renderer = SDL_CreateRenderer(probe, -1, 0)) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.name && std::strncmp(info.name, "opengl", 6) == 0) {
      // The renderer's GL context is the current one.
      using GetString = const unsigned char* (*)(unsigned);
      constexpr unsigned kGlRenderer = 0x1F01;
      auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
      if (const unsigned char* name = get_string ? get_string(kGlRenderer) : nullptr) {
        const std::string text(reinterpret_cast<const char*>(name));
        software = text.find("llvmpipe") != std::string::npos || text.find("softpipe") != std::string::npos ||
                   text.find("swrast") != std::string::npos;
      }
    }
    SDL_DestroyRenderer(renderer);
  }
  SDL_DestroyWindow(probe);
  return software;
}

std::chrono::nanoseconds wall_now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

// The SDL2 window: each frame scaled (nearest neighbour) onto the canvas's
// picture area inside a rectangle of the border colour, the frames shown at
// their own moments of the wall clock, the sound queued on the device.
// Alt+Enter and F11 switch between the window and the full screen. Where a
// GPU draws, the frame goes to SDL as a texture of its own size, which the
// GPU scales; where GL would be drawn by the processor, the picture is drawn
// here into the window's own surface, only what changed, and only the rows
// that changed are sent to the display.
class SdlFrontEnd : public FrontEnd {
 public:
  explicit SdlFrontEnd(const std::string& name) : name_(name) {}
  ~SdlFrontEnd() override { close(); }

  bool open(std::string& why_not);
  void on_frame(const pc::FrameImage& frame, ShownCanvas* shown) override;
  void on_audio(const std::int16_t* stereo, std::size_t frames) override {
    if (audio_) pending_.insert(pending_.end(), stereo, stereo + 2 * frames);
  }
  void finish(pc::Picos, std::uint64_t) override { close(); }

 private:
  void open_audio();
  void poll_events();
  void wait(std::chrono::nanoseconds how_long);
  void toggle_full_screen();
  SDL_Window* create_window();
  void show(const pc::FrameImage& frame, ShownCanvas* shown);
  void show_on_surface(const pc::FrameImage& frame, ShownCanvas* shown);
  void feed_audio();
  void close();

  std::string name_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool surface_ = false;       // drawn into the window's own surface, no renderer
  WindowPicture picture_;      // what the surface holds
  std::vector<SDL_Rect> rects_;  // the surface's rectangles that changed
  SDL_AudioDeviceID audio_ = 0;
  int texture_width_ = 0, texture_height_ = 0;
  int scale_ = 1;  // the window's first size in whole multiples of the canvas
  pc::FrameImage on_screen_;  // the picture the window shows
  bool redraw_ = true;        // the window must be drawn again (new, exposed, resized)
  std::vector<std::uint32_t> pixels_;           // the texture's pixels
  std::vector<std::uint64_t> texture_lines_;    // the names of the lines the texture holds (0: unknown)
  bool sdl_started_ = false;
  bool audio_started_ = false;
  std::unique_ptr<DisplayLossWatch> display_watch_;
  Pacer pacer_;
  std::vector<std::int16_t> pending_;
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
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  scale_ = scale;
  // GL drawn by the processor (Xvfb, a machine without a GPU) would cost the
  // main thread a texture copy, a present copy and the wake-ups of the GL
  // library's own threads each frame. The window's own surface instead: SDL
  // shares its pixels with the X server, and a frame sends only its rows that
  // changed.
  const bool own_surface = accelerated_rendering_is_software_gl();
  if (own_surface) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // the X server's, not a GL texture
  window_ = create_window();
  if (window_ && own_surface) {
    const SDL_Surface* surface = SDL_GetWindowSurface(window_);
    const SDL_PixelFormat* f = surface ? surface->format : nullptr;
    surface_ = f && f->BytesPerPixel == 4 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0;
    if (!surface_) {
      // No surface, or not one of 8-bit colours in 4 bytes: drawn through a
      // renderer after all, on a new window that has had no surface.
      SDL_DestroyWindow(window_);
      window_ = create_window();
    }
  }
  if (window_ && !surface_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!window_ || (!surface_ && !renderer_)) {
    why_not = SDL_GetError();
    close();
    return false;
  }
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (SDL_GetWindowWMInfo(window_, &wm) == SDL_TRUE && wm.subsystem == SDL_SYSWM_X11)
    display_watch_ = watch_x11_display(wm.info.x11.display, wm.info.x11.window);
  if (surface_) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window_);
  } else {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
  }
  open_audio();
  return true;
}

SDL_Window* SdlFrontEnd::create_window() {
  return SDL_CreateWindow(name_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kCanvasWidth * scale_,
                          kCanvasHeight * scale_, SDL_WINDOW_RESIZABLE);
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
  if (display_watch_ && display_watch_->lost()) {
    // The connection is gone: nothing of the window can be released through
    // it any more. The sound device is still ours.
    if (audio_) SDL_CloseAudioDevice(audio_);
    audio_ = 0;
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    sdl_started_ = false;
    return;
  }
  display_watch_.reset();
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
  // A display that went away or a window destroyed from outside ends the
  // run as closing the window does.
  if (display_watch_ && display_watch_->lost()) throw pc::RunStopped("display lost");
  // One look at the display's connection, then every event it gave.
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
      throw pc::RunStopped("window closed");
    if (e.type == SDL_WINDOWEVENT) redraw_ = true;  // exposed, resized, shown, ...
    if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
      redraw_ = true;
      texture_lines_.clear();  // the texture's pixels may be gone: all sent again
    }
    if (e.type != SDL_KEYDOWN) continue;
    const SDL_Keycode key = e.key.keysym.sym;
    if (key == SDLK_ESCAPE) throw pc::RunStopped("escape");
    if (e.key.repeat == 0 && (key == SDLK_F11 || ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT))))
      toggle_full_screen();
  }
  if (display_watch_ && display_watch_->lost()) throw pc::RunStopped("display lost");
}

void SdlFrontEnd::toggle_full_screen() {
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  redraw_ = true;
}

// Sleeps until then, looking at the window's events when they come (SDL
// waits on the display's connection) and at least every 50 ms; the last
// millisecond or two, finer than SDL's wait can measure, is slept.
void SdlFrontEnd::wait(std::chrono::nanoseconds how_long) {
  auto until = wall_now() + how_long;
  poll_events();
  for (;;) {
    auto left = until - wall_now();
    if (left <= std::chrono::nanoseconds{0}) return;
    const auto whole_ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
    if (whole_ms >= 2) {
      if (SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<long long>(whole_ms - 1, 50)))) poll_events();
    } else {
      std::this_thread::sleep_for(left);
    }
    // A display lost while SDL waited on it: nothing more is drawn.
    if (display_watch_ && display_watch_->lost()) throw pc::RunStopped("display lost");
  }
}

// The frame on the canvas's place in the window: black around the canvas
// rectangle, the border colour in its frame, the frame's own pixels scaled
// by SDL onto the picture area.
void SdlFrontEnd::show(const pc::FrameImage& frame, ShownCanvas* shown) {
  if (surface_) return show_on_surface(frame, shown);
  const bool still = shown != nullptr;
  // A picture the window shows already is not drawn again: the window keeps
  // it, unless it was exposed or resized since.
  const bool has_picture =
      frame.width > 0 && frame.height > 0 && frame.rgb.size() >= static_cast<std::size_t>(frame.width) * frame.height * 3;
  // A frame that names its lines is the picture shown when the texture holds
  // lines of those names; any other is compared by its bytes.
  const bool named = has_picture && frame.line_ids.size() == static_cast<std::size_t>(frame.height);
  if (!redraw_ && !still) {
    bool same = false;
    if (named) {
      same = texture_ && frame.width == on_screen_.width && frame.height == on_screen_.height &&
             std::equal(frame.border, frame.border + 3, on_screen_.border) &&
             texture_lines_.size() == frame.line_ids.size();
      for (std::size_t y = 0; same && y < frame.line_ids.size(); ++y)
        same = frame.line_ids[y] != 0 && frame.line_ids[y] == texture_lines_[y];
    } else {
      same = same_picture(frame, on_screen_);
    }
    if (same) return;
  }
  redraw_ = false;
  if (has_picture && (frame.width != texture_width_ || frame.height != texture_height_ || !texture_)) {
    if (texture_) SDL_DestroyTexture(texture_);
    // Bytes R, G, B, A in memory: the order software GL (Mesa) keeps its
    // textures in, so it takes them without reordering each pixel.
    texture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
    if (texture_) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    texture_width_ = frame.width;
    texture_height_ = frame.height;
    texture_lines_.clear();  // holds nothing yet
  }
  if (has_picture && texture_) {
    // Only the lines not named as the texture's lines are converted and
    // sent, as one band from the first to the last of them.
    const int w = frame.width, h = frame.height;
    if (texture_lines_.size() != static_cast<std::size_t>(h)) texture_lines_.assign(static_cast<std::size_t>(h), 0);
    pixels_.resize(static_cast<std::size_t>(w) * h);
    int first = h, last = -1;
    for (int y = 0; y < h; ++y) {
      const std::uint64_t id = named ? frame.line_ids[static_cast<std::size_t>(y)] : 0;
      std::uint64_t& held = texture_lines_[static_cast<std::size_t>(y)];
      if (id != 0 && id == held) continue;
      held = id;
      const std::uint8_t* rgb = frame.rgb.data() + static_cast<std::size_t>(y) * w * 3;
      rgb_to_rgba(rgb, static_cast<std::size_t>(w), pixels_.data() + static_cast<std::size_t>(y) * w);
      first = std::min(first, y);
      last = y;
    }
    if (last >= first) {
      const SDL_Rect band{0, first, w, last - first + 1};
      SDL_UpdateTexture(texture_, &band, pixels_.data() + static_cast<std::size_t>(first) * w, w * 4);
    }
  }
  if (named) {
    // The texture's line names stand for the bytes.
    on_screen_.rgb.clear();
    on_screen_.line_ids.clear();
    on_screen_.picture_id = 0;
    on_screen_.width = frame.width;
    on_screen_.height = frame.height;
    std::copy(frame.border, frame.border + 3, on_screen_.border);
  } else {
    copy_picture(frame, on_screen_);
  }

  int w = kCanvasWidth, h = kCanvasHeight;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const WindowLayout layout = window_layout(w, h);
  const SDL_Rect canvas{layout.canvas.x, layout.canvas.y, layout.canvas.w, layout.canvas.h};
  if (canvas.x > 0 || canvas.y > 0 || canvas.w < w || canvas.h < h) {  // black around the canvas
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_SetRenderDrawColor(renderer_, frame.border[0], frame.border[1], frame.border[2], 255);
  SDL_RenderFillRect(renderer_, &canvas);
  if (has_picture && texture_) {
    // Nearest-neighbour sampling at pixel centres takes, like the canvas,
    // source pixel floor((x + 0.5) * source / picture); where that lands
    // exactly on a pixel edge the canvas takes the pixel after it, and the
    // GPU's rounding may take either. A shift of 1/8192 of a source pixel
    // (far less than the distance of any other sample from an edge) makes it
    // take the canvas's.
    const Rect& p = layout.picture;
    const float nudge = 1.0f / 8192;
    const SDL_FRect picture{static_cast<float>(p.x) - nudge * static_cast<float>(p.w) / static_cast<float>(frame.width),
                            static_cast<float>(p.y) - nudge * static_cast<float>(p.h) / static_cast<float>(frame.height),
                            static_cast<float>(p.w), static_cast<float>(p.h)};
    SDL_RenderCopyF(renderer_, texture_, nullptr, &picture);
  }
  if (shown) {
    // What the window shows, read back from it (before the buffers swap).
    shown->rgb.resize(static_cast<std::size_t>(canvas.w) * canvas.h * 3);
    shown->width = canvas.w;
    shown->height = canvas.h;
    if (SDL_RenderReadPixels(renderer_, &canvas, SDL_PIXELFORMAT_RGB24, shown->rgb.data(), canvas.w * 3) != 0)
      shown->rgb.clear();
  }
  SDL_RenderPresent(renderer_);
}

// The frame drawn into the window's surface where it differs from the one
// shown, those rectangles sent to the display.
void SdlFrontEnd::show_on_surface(const pc::FrameImage& frame, ShownCanvas* shown) {
  const bool still = shown != nullptr;
  // The picture draws only lines whose names changed; a frame without line
  // names is compared by its bytes with the one shown.
  const bool named = frame.height > 0 && frame.line_ids.size() == static_cast<std::size_t>(frame.height);
  if (!named) {
    if (!redraw_ && !still && same_picture(frame, on_screen_)) return;
    copy_picture(frame, on_screen_);
  } else if (!on_screen_.rgb.empty()) {
    on_screen_ = pc::FrameImage{};
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window_);  // made again after a resize
  const bool must_lock = surface && SDL_MUSTLOCK(surface);
  if (!surface || (must_lock && SDL_LockSurface(surface) != 0)) {
    redraw_ = true;  // nothing drawn: the next frame draws all of it
    return;
  }
  const SDL_PixelFormat& f = *surface->format;
  PixelTarget target{static_cast<std::uint8_t*>(surface->pixels),
                     surface->w,
                     surface->h,
                     surface->pitch,
                     f.Rshift,
                     f.Gshift,
                     f.Bshift,
                     ~(f.Rmask | f.Gmask | f.Bmask)};
  const std::vector<Rect>& changed = picture_.draw(frame, target, redraw_);
  redraw_ = false;
  if (shown && !picture_.read_canvas(shown->rgb, shown->width, shown->height)) shown->rgb.clear();
  if (must_lock) SDL_UnlockSurface(surface);
  if (changed.empty()) return;
  rects_.clear();
  for (const Rect& r : changed) rects_.push_back(SDL_Rect{r.x, r.y, r.w, r.h});
  SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
}

void SdlFrontEnd::on_frame(const pc::FrameImage& frame, ShownCanvas* shown) {
  wait(pacer_.wait_before(frame.display_time, wall_now()));
  show(frame, shown);
  feed_audio();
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

std::unique_ptr<FrontEnd> open_window(const std::string& name, std::string& why_not) {
  auto front = std::make_unique<SdlFrontEnd>(name);
  if (!front->open(why_not)) return nullptr;
  return front;
}

}  // namespace host
