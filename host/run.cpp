#include "host/run.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

#include "host/headless_front_end.h"
#include "host/host_error.h"
#include "host/options.h"
#include "host/outputs/audio_recorder.h"
#include "host/outputs/data_files.h"
#include "host/outputs/output_table.h"
#include "host/outputs/recorder.h"
#include "host/resampler.h"
#include "host/stop_signals.h"
#include "host/window/window_front_end.h"

namespace host {
namespace {

// Joins the PC to the outputs: every displayed frame and every stretch of
// sound passes through here. The frame is the host's moment to stop a run:
// a time limit, a signal, a failed output or the front end's own request.
class Session : public pc::FrameSink, public pc::AudioSink {
 public:
  Session(pc::Pc& pc, Recorder& recorder, FrontEnd& front, std::optional<pc::Picos> limit, bool pixels)
      : pc_(pc), recorder_(recorder), front_(front), limit_(limit), pixels_(pixels),
        resampler_(AudioRecorder::kRate) {}

  bool wants_pixels() const override { return pixels_; }

  void on_frame(const pc::FrameImage& frame) override {
    if (limit_ && frame.display_time >= *limit_) {
      limit_reached_ = true;
      throw pc::RunStopped("time limit");
    }
    if (recorder_.failed()) throw HostError(recorder_.failure());
    pc_.gf1.catch_up();
    frames_ = frame.number;
    recorder_.on_frame(frame);
    const bool still = recorder_.wants_shown_canvas(frame.number);
    front_.on_frame(frame, still ? &shown_ : nullptr);
    if (still) recorder_.on_shown_canvas(frame.number, shown_);
    // After the recording: this frame was on the screen until the stop.
    if (int signo = stop_signal()) throw pc::RunStopped(signo == SIGINT ? "interrupted" : "terminated");
  }

  void on_samples(const std::int16_t* stereo, std::size_t frames, std::uint32_t rate_hz) override {
    resampled_.clear();
    resampler_.push(stereo, frames, rate_hz, resampled_);
    if (resampled_.empty()) return;
    recorder_.on_audio(resampled_.data(), resampled_.size() / 2);
    front_.on_audio(resampled_.data(), resampled_.size() / 2);
  }

  void on_trace(const std::string& line) {
    // Lines from past the time limit belong to frames that are not shown.
    if (limit_ && pc_.machine.now() >= *limit_) return;
    recorder_.on_trace(line);
  }

  std::uint64_t frames() const { return frames_; }
  bool limit_reached() const { return limit_reached_; }

 private:
  pc::Pc& pc_;
  Recorder& recorder_;
  FrontEnd& front_;
  std::optional<pc::Picos> limit_;
  bool pixels_;  // a window, the trace's checksums, the video or stills look at the frames
  Resampler resampler_;
  std::vector<std::int16_t> resampled_;
  ShownCanvas shown_;  // the front end's canvas, for a still
  std::uint64_t frames_ = 0;
  bool limit_reached_ = false;
};

// Standard error for the emulated PC's own diagnostics: each line, when it
// is complete, takes the place of the progress bar's line.
class StatusAwareStderr : private std::stringbuf {
 public:
  explicit StatusAwareStderr(FrontEnd& front)
      : std::stringbuf(std::ios::out | std::ios::ate), front_(front), stream_(this) {}
  ~StatusAwareStderr() override { sync(); }
  std::ostream& stream() { return stream_; }

 private:
  int sync() override {
    std::string text = str();
    std::size_t end = text.rfind('\n');
    if (end == std::string::npos) return 0;
    front_.clear_status();
    std::fwrite(text.data(), 1, end + 1, stderr);
    std::fflush(stderr);
    str(text.substr(end + 1));
    return 0;
  }

  FrontEnd& front_;
  std::ostream stream_;
};

bool display_available() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// While an output goes to standard output, what else would go there (the
// program's console text, a started program's output) goes to standard
// error, so the stream stays whole; standard output is put back after the
// run. The output itself was opened by its name before, on what standard
// output was then.
class StandardOutputAside {
 public:
  StandardOutputAside() {
    flush();
    saved_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_ >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
  }
  ~StandardOutputAside() {
    flush();
    if (saved_ < 0) return;
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  StandardOutputAside(const StandardOutputAside&) = delete;
  StandardOutputAside& operator=(const StandardOutputAside&) = delete;

 private:
  static void flush() {
    std::cout.flush();
    std::fflush(stdout);
  }
  int saved_ = -1;
};

// Why DOS could not list or open the folder's files, or "" when it can.
std::string folder_unreadable(const std::filesystem::path& folder) {
  if (faccessat(AT_FDCWD, folder.c_str(), R_OK | X_OK, AT_EACCESS) != 0) return std::strerror(errno);
  DIR* listing = opendir(folder.c_str());
  if (!listing) return std::strerror(errno);
  errno = 0;
  readdir(listing);
  const int err = errno;
  closedir(listing);
  return err ? std::strerror(err) : "";
}

void say(const std::string& name, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", name.c_str(), message.c_str());
}

// A closed standard descriptor is opened on /dev/null, before anything else
// is opened: the first output opened would take its number otherwise, and
// what goes to standard output or standard error would land in it.
void fill_closed_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      ::close(null);
    }
  }
}

}  // namespace

int run_program(const std::string& name, pc::ProgramMain program, const std::vector<std::string>& args,
                std::span<const std::string_view> data_files) {
  ParseResult parsed = parse_options(args);
  if (!parsed.error.empty()) {
    say(name, parsed.error);
    return kExitUsage;
  }
  Options options = parsed.options;
  if (options.help) {
    errno = 0;
    if (std::fputs(usage(name).c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
      const int err = errno;
      std::clearerr(stdout);
      say(name, std::string("cannot write the help text: ") + (err ? std::strerror(err) : "write failed"));
      return kExitHostError;
    }
    return 0;
  }

  std::error_code ec;
  if (options.data_dir.empty()) options.data_dir = std::filesystem::current_path(ec);
  if (!std::filesystem::is_directory(options.data_dir, ec)) {
    say(name, "data folder '" + options.data_dir.string() + "' does not exist or is not a folder");
    return kExitHostError;
  }
  if (std::string why = folder_unreadable(options.data_dir); !why.empty()) {
    say(name, "data folder '" + options.data_dir.string() + "' cannot be read: " + why);
    return kExitHostError;
  }

  // Every output is opened first, so a bad path fails before a window
  // opens, and checked on what was opened, so that no output overwrites
  // what the program reads or another output; only then is anything
  // truncated.
  const DataFiles read_files(options.data_dir, data_files);
  OutputTable outputs(options);
  if (std::optional<OutputTable::Refusal> refused = outputs.open(read_files)) {
    say(name, refused->line);
    return refused->exit_code;
  }
  const bool try_window = !options.headless && display_available();
  std::unique_ptr<FrontEnd> front;
  // Until the front end is there, a pipe's notice goes straight to standard error.
  auto tell = [&](const std::string& message) {
    if (front) front->clear_status();
    say(name, message);
  };
  set_outputs_complete(false);  // until the outputs are finished below: signals end nothing early
  if (std::string why = outputs.start(tell); !why.empty()) {
    say(name, why);
    outputs.finish();
    set_outputs_complete(true);
    return kExitHostError;
  }
  Recorder recorder(outputs, options, try_window);

  std::optional<StandardOutputAside> standard_output_aside;
  if (outputs.writes_to(STDOUT_FILENO)) standard_output_aside.emplace();

  // The window when there is a display, unless asked not to.
  if (try_window) {
    std::string why_not;
    front = open_window(name, why_not);
    if (!front) {
      say(name, "no window (" + why_not + "), running headless");
      recorder.set_window_canvas(false);
    }
  }
  // A window, the trace's checksums, the video or stills look at the frames.
  const bool pixels = front != nullptr || outputs.looks_at_frames();
  if (!front) {
    front = std::make_unique<HeadlessFrontEnd>(options.seconds);
    if (outputs.empty()) say(name, "running headless with no output files (see --help)");
  }

  // Messages from here on share standard error with the progress bar.
  StatusAwareStderr diagnostics(*front);

  int exit_code = 0;
  std::string reported;  // the failure already told
  auto pc = std::make_unique<pc::Pc>(options.data_dir);
  pc->dos.set_diagnostics(diagnostics.stream());
  pc->dos.refuse_files(outputs.file_keys());  // the program never reads what the run writes
  Session session(*pc, recorder, *front, options.seconds, pixels);
  pc->vga.set_frame_sink(&session);
  pc->gf1.set_audio_sink(&session);
  pc->machine.set_trace_sink([&session](const std::string& line) { session.on_trace(line); });
  try {
    pc->dos.start_program();
    program(*pc);
  } catch (const pc::ProgramExit& e) {
    exit_code = e.code();
  } catch (const pc::RunStopped&) {
    // A clean early stop: the time limit, the window, or a signal (below).
  } catch (const pc::MachineFault& e) {
    tell(e.what());
    exit_code = kExitMachineFault;
  } catch (const HostError& e) {
    tell(e.what());
    reported = e.what();
    exit_code = kExitHostError;
  } catch (const std::exception& e) {
    tell(std::string("internal error: ") + e.what());
    exit_code = kExitMachineFault;
  }

  // The sound up to the last moment, then every file completed.
  try {
    pc->gf1.catch_up();
  } catch (const std::exception& e) {
    tell(std::string("cannot finish the sound: ") + e.what());
    if (exit_code == 0) exit_code = kExitMachineFault;
  }
  // The show ends at the time limit when it was reached, otherwise now.
  pc::Picos end = pc->machine.now();
  if (session.limit_reached() || (options.seconds && end > *options.seconds)) end = *options.seconds;
  pc->machine.set_trace_sink(nullptr);
  pc->vga.set_frame_sink(nullptr);
  pc->gf1.set_audio_sink(nullptr);
  const std::vector<std::string> failures = recorder.finish(end);
  for (const std::string& line : failures)
    if (line != reported) tell(line);  // not the failure already reported
  if (!failures.empty()) exit_code = kExitHostError;
  set_outputs_complete(true);
  // A third signal asked to end at once: the files are complete, the rest waits for nobody.
  if (exit_forced()) return 128 + stop_signal();
  front->finish(end, session.frames());

  if (int signo = stop_signal()) return 128 + signo;
  return exit_code;
}

int host_main(int argc, char** argv, const char* name, pc::ProgramMain program,
              std::span<const std::string_view> data_files) {
  fill_closed_standard_descriptors();
  install_stop_signals();
  std::vector<std::string> args(argv + 1, argv + argc);
  return run_program(name, program, args, data_files);
}

}  // namespace host
