#pragma once
#include <memory>
#include <optional>

#include "host/front_end.h"
#include "host/progress_bar.h"

namespace host {

// No window: the show runs as fast as the machine allows, into the files
// only, with a progress bar on standard error when that is a terminal.
class HeadlessFrontEnd : public FrontEnd {
 public:
  explicit HeadlessFrontEnd(std::optional<pc::Picos> length);
  void on_frame(const pc::FrameImage& frame, ShownCanvas* shown) override;
  void clear_status() override;
  void finish(pc::Picos end, std::uint64_t frames) override;

 private:
  std::unique_ptr<ProgressBar> progress_;
};

}  // namespace host
