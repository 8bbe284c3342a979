/*
 * Keeps one terminal line up to date with the progress of a run. update() limits how often draw()
 * runs, draw() prints the text built by format() over the old line, and finish() draws regardless
 * of the limit. drawn_ records whether a line is showing, which clear() resets after wiping it.
 */
#include "host/progress_bar.h"

#include <algorithm>
#include <cinttypes>

namespace host {

ProgressBar::ProgressBar(std::FILE* out, std::optional<pc::Picos> total)
    : out_(out), total_(total), start_(std::chrono::steady_clock::now()), last_draw_(start_) {}

std::string ProgressBar::format(pc::Picos show_time, std::uint64_t frames, double wall_seconds,
                                std::optional<pc::Picos> total) {
  double show = pc::picos_to_seconds(show_time);
  char text[160];
  int n = std::snprintf(text, sizeof text, "%8.2f s  %7" PRIu64 " frames", show, frames);
  if (wall_seconds > 0.0)
    n += std::snprintf(text + n, sizeof text - n, "  %7.1fx", show / wall_seconds);
  std::string line(text, static_cast<std::size_t>(std::max(n, 0)));
  if (total && *total > 0) {
    constexpr int kWidth = 30;
    // Capped because a show time past the total would make kWidth - filled negative. 15 s of 60 s
    // gives 0.25: 7 marks, 23 dots and 25%.
    double done = std::min(1.0, show / pc::picos_to_seconds(*total));
    int filled = static_cast<int>(done * kWidth);
    line += "  [" + std::string(filled, '#') + std::string(kWidth - filled, '.') + "]";
    char percent[16];
    std::snprintf(percent, sizeof percent, " %3d%%", static_cast<int>(done * 100));
    line += percent;
  }
  return line;
}

void ProgressBar::draw(pc::Picos show_time, std::uint64_t frames) {
  auto now = std::chrono::steady_clock::now();
  double wall = std::chrono::duration<double>(now - start_).count();
  // The erase after the text removes what a longer previous line left behind.
  std::fprintf(out_, "\r%s\033[K", format(show_time, frames, wall, total_).c_str());
  std::fflush(out_);
  last_draw_ = now;
  drawn_ = true;
}

void ProgressBar::update(pc::Picos show_time, std::uint64_t frames) {
  // Without drawn_, the first update and the one after clear() could be held back too.
  if (std::chrono::steady_clock::now() - last_draw_ < std::chrono::milliseconds(100) && drawn_) return;
  draw(show_time, frames);
}

void ProgressBar::clear() {
  if (!drawn_) return;
  std::fputs("\r\033[K", out_);
  std::fflush(out_);
  drawn_ = false;
}

void ProgressBar::finish(pc::Picos show_time, std::uint64_t frames) {
  draw(show_time, frames);
  std::fputc('\n', out_);
  std::fflush(out_);
}

}  // namespace host
