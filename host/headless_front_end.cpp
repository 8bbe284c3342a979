/*
 * Feeds a progress bar during a run without a window; when standard error is not a terminal,
 * progress_ stays null and the overrides do nothing.
 */
#include "host/headless_front_end.h"

#include <unistd.h>

#include <cstdio>

namespace host {

HeadlessFrontEnd::HeadlessFrontEnd(std::optional<pc::Picos> length) {
  if (isatty(STDERR_FILENO)) progress_ = std::make_unique<ProgressBar>(stderr, length);
}

void HeadlessFrontEnd::on_frame(const pc::FrameImage& frame, ShownCanvas* /*shown*/) {
  if (progress_) progress_->update(frame.display_time, frame.number);
}

void HeadlessFrontEnd::clear_status() {
  if (progress_) progress_->clear();
}

void HeadlessFrontEnd::finish(pc::Picos end, std::uint64_t frames) {
  if (progress_) progress_->finish(end, frames);
}

}  // namespace host
