// Whole runs of small test programs through the host, headless: the output
// files are complete and agree with each other, the exit code is the
// program's, and host failures end with one line and a non-zero code.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include "tests/host/file_readers.h"
#include "host/outputs/crc32.h"
#include "host/outputs/pipe_sink.h"
#include "host/outputs/still_folder.h"
#include "host/run.h"
#include "host/outputs/show_clock.h"
#include "host/stop_signals.h"
#include "tests/host/run_support.h"

namespace host {
namespace {

using host_test::RunOutcome;
using host_test::TempDir;

// --- the GF1 as a program drives it ---
void gf1_reg8(pc::Machine& m, std::uint8_t reg, std::uint8_t v) {
  m.out8(0x323, reg);
  m.out8(0x325, v);
}
void gf1_reg16(pc::Machine& m, std::uint8_t reg, std::uint16_t v) {
  m.out8(0x323, reg);
  m.out16(0x324, v);
}

constexpr int kToneLength = 64;  // one period of the looped sample
constexpr std::uint16_t kToneFrequency = 1024;  // one sample per output sample: 44,100 / 64 Hz

// Uploads one period of a cosine to sample memory and sets up voice 0 to loop
// it; the voice stays stopped until start_tone().
void prepare_tone(pc::Machine& m) {
  m.out8(0x220, 0x01);  // line in off, line out on
  gf1_reg8(m, 0x4C, 0x00);
  gf1_reg8(m, 0x4C, 0x01);
  gf1_reg8(m, 0x4C, 0x07);  // running, DAC on
  gf1_reg8(m, 0x0E, 0xC0 | 13);  // 14 voices: 44,100 Hz
  for (int i = 0; i < kToneLength; ++i) {
    gf1_reg16(m, 0x43, static_cast<std::uint16_t>(i));
    gf1_reg8(m, 0x44, 0);
    m.out8(0x327, static_cast<std::uint8_t>(std::lround(100 * std::cos(2 * M_PI * i / kToneLength))));
  }
  m.out8(0x322, 0);
  gf1_reg16(m, 0x02, 0);
  gf1_reg16(m, 0x03, 0);  // loop start 0
  gf1_reg16(m, 0x04, 0);
  gf1_reg16(m, 0x05, static_cast<std::uint16_t>(kToneLength << 9));  // end 64
  gf1_reg16(m, 0x0A, 0);
  gf1_reg16(m, 0x0B, 0);
  gf1_reg16(m, 0x01, kToneFrequency);
  gf1_reg16(m, 0x09, 0xF000);  // half gain
  gf1_reg8(m, 0x0C, 7);
}
void start_tone(pc::Machine& m) {
  m.out8(0x322, 0);
  gf1_reg8(m, 0x00, 0x08);  // looping, running
}

// Mode 13h, black; at the retrace start that ends frame 10 the tone starts
// and colour 0 turns white; ten frames later the program exits with 7.
pc::Picos g_tone_on = 0;
void tone_program(pc::Pc& pc) {
  pc.machine.trace("test begin");
  host_test::set_bios_mode(pc, 0x13);
  host_test::set_dac(pc, 0, 0, 0, 0);
  prepare_tone(pc.machine);
  host_test::wait_frames(pc, 10);
  g_tone_on = pc.machine.now();
  start_tone(pc.machine);
  host_test::set_dac(pc, 0, 63, 63, 63);
  pc.machine.trace("tone on");
  host_test::wait_frames(pc, 10);
  host_test::dos_exit(pc, 7);
}

// Mode 13h with a pattern in the first rows, for a given number of frames
// during which the pattern moves, then exit 0.
int g_frames = 100;
void moving_program(pc::Pc& pc) {
  host_test::set_bios_mode(pc, 0x13);
  for (int f = 0; f < g_frames; ++f) {
    for (int x = 0; x < 320; ++x) pc.machine.write8(0xA000, static_cast<std::uint16_t>(x + 320 * (f % 8)), static_cast<std::uint8_t>(x + f));
    pc.machine.trace("drawn " + std::to_string(f));
    host_test::wait_retrace_start(pc);
  }
  host_test::dos_exit(pc, 0);
}

std::uint64_t first_nonzero(const std::vector<std::int16_t>& samples) {
  for (std::size_t i = 0; i < samples.size(); ++i)
    if (samples[i] != 0) return i / 2;
  return samples.size() / 2;
}

TEST(HostRun, VideoAudioAndTraceStayInSyncToTheEnd) {
  TempDir dir("sync");
  RunOutcome r = host_test::run_host(tone_program, {"--headless", "--data", dir.path().string(), "--video",
                                                    (dir / "v.y4m").string(), "--audio", (dir / "a.wav").string(),
                                                    "--trace", (dir / "t.txt").string()});
  EXPECT_EQ(r.exit_code, 7);
  EXPECT_EQ(r.errors, "");

  std::vector<std::string> lines = host_test::read_lines(dir / "t.txt");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "test begin");
  std::vector<host_test::TraceFrame> frames = host_test::trace_frames(lines);
  ASSERT_GE(frames.size(), 15u);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].number, i + 1);
    EXPECT_EQ(frames[i].size, "320x400");
    EXPECT_EQ(frames[i].rate, "70.086");
  }
  // The first white frame is the first displayed after the tone started.
  std::size_t white = 0;
  while (white < frames.size() && frames[white].crc == frames[0].crc) ++white;
  ASSERT_LT(white, frames.size());
  const pc::Picos white_time = frames[white].micros * pc::kPicosPerMicro;
  EXPECT_GT(white_time + pc::kPicosPerMicro, g_tone_on);
  EXPECT_LT(white_time, g_tone_on + pc::kPicosPerSecond / 70);
  auto tone_line = std::find(lines.begin(), lines.end(), "tone on");
  ASSERT_NE(tone_line, lines.end());
  ASSERT_NE(tone_line + 1, lines.end());
  EXPECT_EQ((tone_line + 1)->rfind("frame " + std::to_string(white + 1) + " ", 0), 0u)
      << "the trace keeps time order: " << *(tone_line + 1);

  host_test::Y4m video = host_test::read_y4m(dir / "v.y4m");
  host_test::Wav audio = host_test::read_wav(dir / "a.wav");
  ASSERT_EQ(video.error, "");
  ASSERT_EQ(audio.error, "");
  EXPECT_EQ(audio.rate, 44'100u);
  EXPECT_EQ(audio.channels, 2);

  // Video: black until the white frame's moment, white from there on.
  std::size_t first_white = 0;
  while (first_white < video.frames.size() && video.frames[first_white][0] < 128) ++first_white;
  EXPECT_EQ(first_white, stream_items_before(white_time, 60));
  for (std::size_t k = first_white; k < video.frames.size(); ++k) ASSERT_EQ(video.frames[k][0], 235) << k;

  // Audio: silent until the tone's own sample, then the tone at its pitch.
  const std::uint64_t onset = first_nonzero(audio.samples);
  EXPECT_NEAR(static_cast<double>(onset), static_cast<double>(stream_items_before(g_tone_on, 44'100)), 1.0);
  int rising = 0;
  for (std::size_t i = 2 * onset + 2; i < audio.samples.size(); i += 2)
    rising += audio.samples[i - 2] < 0 && audio.samples[i] >= 0;
  const double tone_seconds = static_cast<double>(audio.samples.size() / 2 - onset) / 44'100.0;
  EXPECT_NEAR(rising / tone_seconds, 44'100.0 / kToneLength, 44'100.0 / kToneLength * 0.03);

  // Both files end together: within one video frame of each other.
  const double video_seconds = video.frames.size() / 60.0;
  const double audio_seconds = audio.samples.size() / 2 / 44'100.0;
  EXPECT_LE(audio_seconds, video_seconds);
  EXPECT_GT(audio_seconds, video_seconds - 1.0 / 60);
  EXPECT_GE(video_seconds, frames.back().micros / 1e6);
}

TEST(HostRun, TimeLimitCutsEveryOutputAtExactlyThatMoment) {
  TempDir dir("seconds");
  g_frames = 200;
  RunOutcome r = host_test::run_host(
      moving_program, {"--headless", "--seconds", "0.25", "--video", (dir / "v.y4m").string(), "--audio",
                       (dir / "a.wav").string(), "--trace", (dir / "t.txt").string(), "--png",
                       (dir / "png").string(), "--every", "4", "--data", dir.path().string()});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.errors, "");
  host_test::Y4m video = host_test::read_y4m(dir / "v.y4m");
  host_test::Wav audio = host_test::read_wav(dir / "a.wav");
  ASSERT_EQ(video.error, "");
  ASSERT_EQ(audio.error, "");
  EXPECT_EQ(video.frames.size(), 15u);
  EXPECT_EQ(audio.samples.size(), 2u * 11'025);

  std::vector<std::string> lines = host_test::read_lines(dir / "t.txt");
  std::vector<host_test::TraceFrame> frames = host_test::trace_frames(lines);
  ASSERT_FALSE(frames.empty());
  EXPECT_LT(frames.back().micros, 250'000u);
  EXPECT_GT(frames.back().micros, 250'000u - 1'000'000u / 70);  // no frame before the limit is missing
  // The program's own lines up to the limit, none past it.
  int drawn = 0;
  for (const std::string& l : lines) drawn += l.rfind("drawn ", 0) == 0;
  EXPECT_GE(drawn, static_cast<int>(frames.size()) - 1);
  EXPECT_LE(drawn, static_cast<int>(frames.size()) + 1);

  // A still of every 4th frame, its pixels the ones the trace's CRC covers.
  std::size_t stills = 0;
  for (const host_test::TraceFrame& f : frames) {
    std::filesystem::path p = still_path(dir / "png", "frame", f.number);
    if (f.number % 4) {
      EXPECT_FALSE(std::filesystem::exists(p)) << p;
      continue;
    }
    host_test::Png png = host_test::read_png(p);
    ASSERT_EQ(png.error, "") << p;
    EXPECT_EQ(png.width, 320);
    EXPECT_EQ(png.height, 400);
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08X", crc32(png.rgb.data(), png.rgb.size()));
    EXPECT_EQ(f.crc, crc) << "frame " << f.number;
    ++stills;
  }
  EXPECT_EQ(stills, frames.size() / 4);
}

TEST(HostRun, TwoRunsWriteTheSameBytes) {
  g_frames = 40;
  std::vector<std::vector<std::uint8_t>> outputs[2];
  for (int run = 0; run < 2; ++run) {
    TempDir dir("determinism" + std::to_string(run));
    RunOutcome r = host_test::run_host(tone_program, {"--headless", "--trace", (dir / "t.txt").string(), "--video",
                                                      (dir / "v.y4m").string(), "--audio", (dir / "a.wav").string(),
                                                      "--data", dir.path().string()});
    ASSERT_EQ(r.exit_code, 7);
    for (const char* name : {"t.txt", "v.y4m", "a.wav"}) outputs[run].push_back(host_test::read_file(dir / name));
  }
  EXPECT_EQ(outputs[0][0], outputs[1][0]) << "trace";
  EXPECT_EQ(outputs[0][1], outputs[1][1]) << "video";
  EXPECT_EQ(outputs[0][2], outputs[1][2]) << "audio";
}

void faulting_program(pc::Pc& pc) {
  host_test::set_bios_mode(pc, 0x13);
  host_test::wait_frames(pc, 3);
  // Vertical retrace start beyond the vertical total: the wait can never end.
  pc.machine.out16(0x3D4, 0x0011);  // unprotect CRTC 0-7
  pc.machine.out16(0x3D4, 0xFF10);
  pc.machine.out16(0x3D4, 0x0007);  // no overflow bits: retrace start FFh...
  pc.machine.out16(0x3D4, 0x8006);  // ...beyond a total of 80h
  pc.machine.out16(0x3D4, 0x9F15);
  host_test::wait_retrace_start(pc);
  host_test::dos_exit(pc, 0);
}
void exit_code_program(pc::Pc& pc) { host_test::dos_exit(pc, 0xF3); }
void one_trace_line_program(pc::Pc& pc) {
  pc.machine.trace("before any frame");
  host_test::dos_exit(pc, 0);
}
void returning_program(pc::Pc& pc) { host_test::set_bios_mode(pc, 0x13); }

TEST(HostRun, ExitCodesAndOneLineMessages) {
  TempDir dir("exits");
  const std::string data = dir.path().string();
  std::ofstream(dir / "file") << "not a folder";
  struct Case {
    const char* what;
    pc::ProgramMain program;
    std::vector<std::string> args;
    int exit_code;
    std::string message;  // the start of the single line on stderr; empty: nothing on stderr
  };
  const Case cases[] = {
      {"DOS return code", exit_code_program, {"--headless", "--data", data, "--trace", data + "/t"}, 0xF3, ""},
      {"entry returns", returning_program, {"--headless", "--data", data, "--trace", data + "/t"}, 0, ""},
      {"machine fault", faulting_program, {"--headless", "--data", data, "--trace", data + "/t"}, kExitMachineFault,
       "host_test: the program waits for port 3DAh"},
      {"bad option", exit_code_program, {"--headless", "--frobnicate"}, kExitUsage,
       "host_test: unknown option '--frobnicate' (see --help)"},
      {"missing data folder", exit_code_program, {"--headless", "--data", data + "/nowhere"}, kExitHostError,
       "host_test: data folder '" + data + "/nowhere' does not exist"},
      {"data folder that is a file", exit_code_program, {"--headless", "--data", data + "/file"}, kExitHostError,
       "host_test: data folder '" + data + "/file' does not exist or is not a folder"},
      {"unwritable video", exit_code_program, {"--headless", "--data", data, "--video", data + "/no/v.y4m"},
       kExitHostError, "host_test: cannot write '" + data + "/no/v.y4m': No such file or directory"},
      {"audio onto a folder", exit_code_program, {"--headless", "--data", data, "--audio", data}, kExitHostError,
       "host_test: cannot write '" + data + "': Is a directory"},
      {"stills onto a file", exit_code_program, {"--headless", "--data", data, "--png", "/dev/null"}, kExitHostError,
       "host_test: cannot write stills to '/dev/null'"},
      {"full disk", moving_program, {"--headless", "--data", data, "--video", "/dev/full"}, kExitHostError,
       "host_test: cannot write '/dev/full': No space left on device"},
      // Short runs, and runs that show no frame, where the last flush or the
      // close writes a file for the first time.
      {"full disk, short trace", moving_program,
       {"--headless", "--data", data, "--seconds", "0.05", "--trace", "/dev/full"}, kExitHostError,
       "host_test: cannot write '/dev/full': No space left on device"},
      {"full disk, short audio", moving_program,
       {"--headless", "--data", data, "--seconds", "0.05", "--audio", "/dev/full"}, kExitHostError,
       "host_test: cannot write '/dev/full': No space left on device"},
      {"full disk, short video", moving_program,
       {"--headless", "--data", data, "--seconds", "0.05", "--video", "/dev/full"}, kExitHostError,
       "host_test: cannot write '/dev/full': No space left on device"},
      {"full disk, trace at the close", one_trace_line_program, {"--headless", "--data", data, "--trace", "/dev/full"},
       kExitHostError, "host_test: cannot write '/dev/full': No space left on device"},
      {"full disk, audio at the close", exit_code_program, {"--headless", "--data", data, "--audio", "/dev/full"},
       kExitHostError, "host_test: cannot write '/dev/full': No space left on device"},
      {"full disk, video at the close", exit_code_program, {"--headless", "--data", data, "--video", "/dev/full"},
       kExitHostError, "host_test: cannot write '/dev/full': No space left on device"},
      {"two outputs, one file", exit_code_program,
       {"--headless", "--data", data, "--video", data + "/same", "--audio", data + "/./same"}, kExitUsage,
       "host_test: options --video and --audio name the same file '" + data + "/./same'"},
      {"outputs discarded together", exit_code_program,
       {"--headless", "--data", data, "--video", "/dev/null", "--audio", "/dev/null"}, 0xF3, ""},
      {"help", exit_code_program, {"--help", "--video", data + "/no/v.y4m"}, 0, ""},
      {"no outputs", exit_code_program, {"--headless", "--data", data}, 0xF3,
       "host_test: running headless with no output files"},
  };
  g_frames = 20;
  for (const Case& c : cases) {
    RunOutcome r = host_test::run_host(c.program, c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.what;
    if (c.message.empty()) {
      EXPECT_EQ(r.errors, "") << c.what;
    } else {
      EXPECT_EQ(r.errors.rfind(c.message, 0), 0u) << c.what << ": " << r.errors;
      EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << c.what << ": " << r.errors;
    }
  }
}

TEST(HostRun, HelpThatCannotBeWrittenFailsWithTheReason) {
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  dup2(full, STDOUT_FILENO);
  close(full);
  RunOutcome r = host_test::run_host(exit_code_program, {"--help"});
  std::fflush(stdout);
  std::clearerr(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  EXPECT_EQ(r.exit_code, kExitHostError);
  EXPECT_EQ(r.errors, "host_test: cannot write the help text: No space left on device\n");
}

// A folder the user may not list or open files in: as another user than
// root, whom no mode keeps out.
TEST(HostRun, AnUnreadableDataFolderEndsTheRunWithOneLine) {
  TempDir dir("unreadable");
  const std::filesystem::path data = dir / "data";
  for (unsigned mode : {0000u, 0300u, 0600u}) {
    SCOPED_TRACE(testing::Message() << "mode " << std::oct << mode);
    std::filesystem::create_directories(data);
    ASSERT_EQ(chmod(data.c_str(), mode), 0);
    host_test::ChildOutcome r =
        host_test::run_host_in_child(exit_code_program, {"--headless", "--data", data.string()}, [] {
          if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
        });
    chmod(data.c_str(), 0755);
    EXPECT_EQ(r.exit_code, kExitHostError);
    EXPECT_EQ(r.errors, "host_test: data folder '" + data.string() + "' cannot be read: Permission denied\n");
  }
}

// Opens "PROBE.BIN" through DOS and exits with 0 when it opened, 2 when not.
void probing_program(pc::Pc& pc) { host_test::dos_exit(pc, host_test::dos_open(pc, "PROBE.BIN") ? 2 : 0); }

TEST(HostRun, WithoutDataTheCurrentDirectoryIsTheDataFolder) {
  TempDir dir("current");
  std::ofstream(dir / "probe.bin") << "here";
  const std::string trace = (dir / "t").string();
  host_test::ChildOutcome r = host_test::run_host_in_child(probing_program, {"--headless", "--trace", trace}, [&] {
    if (chdir(dir.path().c_str()) != 0) _exit(99);
  });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.errors, "");
}

// Two outputs into one pipe or device would interleave their streams:
// refused whatever names lead there. The null device stays open to all.
TEST(HostRun, TwoOutputsIntoOnePipeOrDeviceAreRefused) {
  TempDir dir("one_pipe");
  const std::string data = dir.path().string();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string pipe_end = "/dev/fd/" + std::to_string(fds[1]);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink(dir / "fifo", dir / "link");
  struct Case {
    std::vector<std::string> outputs;
    std::string message;
  };
  const Case cases[] = {
      {{"--video", pipe_end, "--audio", pipe_end}, "options --video and --audio name the same file '" + pipe_end + "'"},
      {{"--audio", pipe_end, "--trace", "/proc/self/fd/" + std::to_string(fds[1])},
       "options --audio and --trace name the same file '/proc/self/fd/"},
      {{"--video", data + "/fifo", "--trace", data + "/link"},
       "options --video and --trace name the same file '" + data + "/link'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outputs[1] + " and " + c.outputs[3]);
    std::vector<std::string> args = {"--headless", "--data", data};
    args.insert(args.end(), c.outputs.begin(), c.outputs.end());
    host_test::ChildOutcome r =
        host_test::run_host_in_child(exit_code_program, args, [] {}, std::chrono::seconds(10));
    EXPECT_EQ(r.exit_code, kExitUsage);
    EXPECT_EQ(r.errors.rfind("host_test: " + c.message, 0), 0u) << r.errors;
  }
  close(fds[0]);
  close(fds[1]);
}

void read_to_the_end(int fd, std::vector<std::uint8_t>& into) {
  std::uint8_t buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) into.insert(into.end(), buffer, buffer + n);
}

// Console text through DOS (function 09h), then a started program
// ("noisy", in the data folder) that writes to its standard output.
void talking_program(pc::Pc& pc) {
  host_test::set_bios_mode(pc, 0x13);
  const std::uint16_t seg = pc.dos.reserve_image(0x10);
  std::uint8_t* p = pc.machine.ram(seg, 0);
  const char text[] = "console text\r\n$";
  std::memcpy(p, text, sizeof text);
  std::memcpy(p + 0x20, "noisy", 6);
  p[0x80] = 0;  // an empty command tail
  p[0x81] = 0x0D;
  const std::uint8_t block[14] = {0, 0, 0x80, 0, static_cast<std::uint8_t>(seg), static_cast<std::uint8_t>(seg >> 8)};
  std::memcpy(p + 0x40, block, sizeof block);
  pc::Regs& r = pc.machine.cpu();
  r.set_ax(0x0900);
  r.ds = seg;
  r.set_dx(0);
  pc.machine.interrupt(0x21);
  r.set_ax(0x4B00);
  r.ds = seg;
  r.set_dx(0x20);
  r.es = seg;
  r.set_bx(0x40);
  pc.machine.interrupt(0x21);
  host_test::wait_frames(pc, 3);
  host_test::dos_exit(pc, 0);
}

// A stream on standard output has it to itself: the program's console text
// and the started program's output go to standard error instead.
TEST(HostRun, AStreamOnStandardOutputHasItToItself) {
  TempDir dir("stdout_stream");
  {
    std::ofstream noisy(dir / "noisy");
    noisy << "#!/bin/sh\necho child text\n";
  }
  ASSERT_EQ(chmod((dir / "noisy").c_str(), 0755), 0);
  struct Case {
    const char* output;
    const char* path;
    bool streamed;  // whether standard output carries the stream
  };
  const Case cases[] = {
      {"--audio", "/dev/stdout", true},
      {"--trace", "/dev/fd/1", true},
      {"--audio", "a.wav", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.output) + " " + c.path);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const std::string path = c.path[0] == '/' ? c.path : (dir / c.path).string();
    host_test::HostChild child(talking_program, {"--headless", "--data", dir.path().string(), c.output, path}, [&] {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
    });
    close(out[1]);
    std::vector<std::uint8_t> bytes;
    std::thread reader([&] { read_to_the_end(out[0], bytes); });  // once the child is started: see HostChild
    host_test::ChildOutcome r = child.wait();
    reader.join();
    close(out[0]);
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    const std::string text(bytes.begin(), bytes.end());
    const std::string& aside = c.streamed ? r.errors : text;
    EXPECT_NE(aside.find("console text\r\n"), std::string::npos) << aside;
    EXPECT_NE(aside.find("child text\n"), std::string::npos) << aside;
    if (!c.streamed) continue;
    if (std::string(c.output) == "--audio") {
      ASSERT_GT(bytes.size(), 44u);
      EXPECT_EQ(bytes.size() % 4, 0u) << "only whole stereo samples after the 44-byte header";
      // The sizes a file would have in place of the stream's "unknown".
      for (auto [at, size] : {std::pair<std::size_t, std::size_t>{4, bytes.size() - 8}, {40, bytes.size() - 44}})
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(size >> (8 * i));
      EXPECT_EQ(host_test::decode_wav(bytes).error, "");
    }
    EXPECT_EQ(text.find("text"), std::string::npos) << text;
  }
}

// Runs the host with standard error on a terminal (a pseudo-terminal whose
// other end the test reads) and returns what the terminal received.
std::string run_on_a_terminal(pc::ProgramMain program, const std::vector<std::string>& args, int& exit_code) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master, 0);
  EXPECT_EQ(grantpt(master), 0);
  EXPECT_EQ(unlockpt(master), 0);
  int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  EXPECT_GE(terminal, 0);
  std::fflush(stderr);
  int saved = dup(STDERR_FILENO);
  dup2(terminal, STDERR_FILENO);
  exit_code = run_program("host_test", program, args);
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  close(terminal);
  std::string received;
  fcntl(master, F_SETFL, O_NONBLOCK);
  char buffer[4096];
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) received.append(buffer, static_cast<std::size_t>(n));
  close(master);
  return received;
}

TEST(HostRun, OnATerminalAMessageStartsALineOfItsOwnBesideTheProgressBar) {
  TempDir dir("terminal");
  g_frames = 20;
  int exit_code = -1;
  const std::string seen =
      run_on_a_terminal(moving_program, {"--headless", "--data", dir.path().string(), "--video", "/dev/full"}, exit_code);
  EXPECT_EQ(exit_code, kExitHostError);
  ASSERT_NE(seen.find(" frames"), std::string::npos) << "no progress bar: " << seen;
  std::size_t message = seen.find("host_test: cannot write '/dev/full'");
  ASSERT_NE(message, std::string::npos) << seen;
  // What the terminal shows on the message's line before it: nothing.
  std::string before = seen.substr(0, message);
  while (before.size() >= 3 && before.compare(before.size() - 3, 3, "\033[K") == 0) before.resize(before.size() - 3);
  EXPECT_TRUE(before.empty() || before.back() == '\r' || before.back() == '\n') << seen;
}

TEST(HostRun, MachineFaultLeavesCompleteFiles) {
  TempDir dir("fault_files");
  RunOutcome r = host_test::run_host(faulting_program, {"--headless", "--data", dir.path().string(), "--video",
                                                        (dir / "v.y4m").string(), "--trace", (dir / "t").string()});
  EXPECT_EQ(r.exit_code, kExitMachineFault);
  host_test::Y4m video = host_test::read_y4m(dir / "v.y4m");
  EXPECT_EQ(video.error, "");
  EXPECT_GE(video.frames.size(), 3u);
  EXPECT_GE(host_test::trace_frames(host_test::read_lines(dir / "t")).size(), 3u);
}

// The stop signals as a program started from a terminal has them, whatever
// the test itself was started with (nohup leaves SIGHUP ignored).
void install_stop_signals_afresh() {
  for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
  install_stop_signals();
}

int g_signal = SIGINT;
void interrupted_program(pc::Pc& pc) {
  host_test::set_bios_mode(pc, 0x13);
  host_test::wait_frames(pc, 5);
  std::raise(g_signal);  // as Ctrl-C or a kill in the middle of the show
  host_test::wait_frames(pc, 1000);
  host_test::dos_exit(pc, 0);
}

TEST(HostRun, CtrlCSigtermOrSighupStopsAtTheNextFrameWithCompleteFiles) {
  for (int signo : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signo));
    TempDir dir("signal");
    install_stop_signals_afresh();
    g_signal = signo;
    RunOutcome r = host_test::run_host(interrupted_program,
                                       {"--headless", "--data", dir.path().string(), "--video",
                                        (dir / "v.y4m").string(), "--audio", (dir / "a.wav").string(), "--trace",
                                        (dir / "t").string()});
    clear_stop_signal();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    EXPECT_EQ(r.exit_code, 128 + signo);
    host_test::expect_complete_outputs_of_a_stopped_run(dir.path());
    // The frame that was on the screen when the run stopped is in the trace
    // and the video: no output frame lies past the last traced frame.
    std::vector<host_test::TraceFrame> frames = host_test::trace_frames(host_test::read_lines(dir / "t"));
    host_test::Y4m video = host_test::read_y4m(dir / "v.y4m");
    ASSERT_GE(frames.size(), 2u);
    ASSERT_FALSE(video.frames.empty());
    const std::uint64_t period = frames[1].micros - frames[0].micros;
    EXPECT_LT(stream_time(video.frames.size() - 1, 60), (frames.back().micros + period) * pc::kPicosPerMicro);
  }
}

// Signals that follow the first while the run completes its files: the
// process stays until the WAV header is right and the video holds whole
// frames, however many come in a row. Run in a child process, since a
// signal left at its default would kill the test itself.
std::vector<int> g_signals;
void signalled_program(pc::Pc& pc) {
  host_test::set_bios_mode(pc, 0x13);
  host_test::wait_frames(pc, 5);
  for (int signo : g_signals) std::raise(signo);  // Ctrl-C pressed again and again, or kill after kill
  host_test::wait_frames(pc, 1000);
  host_test::dos_exit(pc, 0);
}

TEST(HostRun, SignalsInARowStillLeaveCompleteFiles) {
  const std::vector<std::vector<int>> cases = {
      {SIGINT, SIGINT}, {SIGTERM, SIGHUP}, {SIGINT, SIGINT, SIGINT}, {SIGHUP, SIGTERM, SIGINT, SIGTERM, SIGINT}};
  for (const std::vector<int>& signals : cases) {
    SCOPED_TRACE(testing::Message() << signals.size() << " signals, the first " << strsignal(signals[0]));
    TempDir dir("signals");
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      install_stop_signals_afresh();
      g_signals = signals;
      _exit(run_program("host_test", signalled_program,
                        {"--headless", "--data", dir.path().string(), "--video", (dir / "v.y4m").string(),
                         "--audio", (dir / "a.wav").string(), "--trace", (dir / "t").string()}));
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 128 + signals[0]);
    host_test::expect_complete_outputs_of_a_stopped_run(dir.path());
  }
}

TEST(StopSignals, AThirdSignalForcesTheExitOnlyOnceTheFilesAreComplete) {
  install_stop_signals_afresh();
  clear_stop_signal();
  set_outputs_complete(false);
  for (int i = 0; i < 3; ++i) std::raise(SIGTERM);
  EXPECT_EQ(stop_signal(), SIGTERM);
  EXPECT_EQ(stop_signal_count(), 3);
  EXPECT_FALSE(exit_forced());  // still here: the files are not complete
  set_outputs_complete(true);
  EXPECT_TRUE(exit_forced());
  clear_stop_signal();
  EXPECT_FALSE(exit_forced());
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGHUP, SIG_DFL);
}

// Once the files are complete, the third signal ends the process at once,
// with the first signal's status; the second changes nothing.
TEST(StopSignals, AThirdSignalOnceTheFilesAreCompleteEndsTheProcess) {
  std::fflush(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    install_stop_signals_afresh();
    set_outputs_complete(true);
    std::raise(SIGTERM);
    std::raise(SIGINT);
    if (stop_signal_count() != 2) _exit(98);
    std::raise(SIGHUP);
    _exit(0);  // not reached
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
}

// Under nohup SIGHUP is ignored, in a background job of a shell without
// job control SIGINT too: each stays ignored, the others still stop a run.
TEST(StopSignals, ASignalIgnoredAtStartStaysIgnored) {
  for (int ignored : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(ignored));
    for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, s == ignored ? SIG_IGN : SIG_DFL);
    clear_stop_signal();
    install_stop_signals();
    std::raise(ignored);
    EXPECT_EQ(stop_signal(), 0);
    struct sigaction now {};
    sigaction(ignored, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    const int other = ignored == SIGTERM ? SIGHUP : SIGTERM;
    std::raise(other);
    EXPECT_EQ(stop_signal(), other);
    clear_stop_signal();
  }
  for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
}

// A pipe whose reading end a thread drains into `bytes` until the writers
// are gone; `path` names the writing end as a file the host can open.
class DrainedPipe {
 public:
  DrainedPipe() {
    EXPECT_EQ(pipe(fds_), 0);
    reader_ = std::thread([this] {
      char buffer[65536];
      for (ssize_t n; (n = read(fds_[0], buffer, sizeof buffer)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    });
  }
  ~DrainedPipe() { finish(); }
  std::string path() const { return "/dev/fd/" + std::to_string(fds_[1]); }
  // Closes the writing end and waits for everything written.
  void finish() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
    if (reader_.joinable()) reader_.join();
    if (fds_[0] >= 0) close(fds_[0]);
    fds_[0] = -1;
  }
  std::vector<std::uint8_t> bytes;

 private:
  int fds_[2] = {-1, -1};
  std::thread reader_;
};

std::uint32_t le32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(HostRun, OutputsIntoPipesHoldTheSameStreamsAsFiles) {
  install_stop_signals();
  TempDir dir("pipes");
  DrainedPipe audio, video;
  g_frames = 90;  // more than a second: the WAV writer would patch its header
  RunOutcome streamed = host_test::run_host(
      moving_program, {"--headless", "--data", dir.path().string(), "--audio", audio.path(), "--video", video.path()});
  audio.finish();
  video.finish();
  RunOutcome filed = host_test::run_host(moving_program, {"--headless", "--data", dir.path().string(), "--audio",
                                                          (dir / "a.wav").string(), "--video", (dir / "v.y4m").string()});
  std::signal(SIGPIPE, SIG_DFL);
  EXPECT_EQ(streamed.exit_code, 0) << streamed.errors;
  EXPECT_EQ(streamed.errors, "");
  ASSERT_EQ(filed.exit_code, 0) << filed.errors;

  EXPECT_EQ(video.bytes, host_test::read_file(dir / "v.y4m"));
  // The WAV stream: the file's bytes but for the two sizes, which say
  // "unknown" at their maximum since they can never be patched.
  std::vector<std::uint8_t> file = host_test::read_file(dir / "a.wav");
  ASSERT_EQ(audio.bytes.size(), file.size());
  ASSERT_GT(file.size(), 44u + 44'100 * 4);
  EXPECT_EQ(le32_at(audio.bytes, 4), 0xFFFFFFFFu);
  EXPECT_EQ(le32_at(audio.bytes, 40), 0xFFFFFFFFu);
  std::memcpy(&audio.bytes[4], &file[4], 4);
  std::memcpy(&audio.bytes[40], &file[40], 4);
  EXPECT_EQ(audio.bytes, file);
  EXPECT_EQ(host_test::decode_wav(file).error, "");
}

TEST(HostRun, AClosedPipeEndsTheRunWithOneLineAndExitCode1) {
  install_stop_signals();
  TempDir dir("closed_pipe");
  g_frames = 200;
  for (const char* option : {"--video", "--audio", "--trace"}) {
    SCOPED_TRACE(option);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);  // the reader is gone before anything is written
    const std::string path = "/dev/fd/" + std::to_string(fds[1]);
    RunOutcome r = host_test::run_host(moving_program, {"--headless", "--data", dir.path().string(), option, path});
    close(fds[1]);
    EXPECT_EQ(r.exit_code, kExitHostError);
    EXPECT_EQ(r.errors, "host_test: cannot write '" + path + "': Broken pipe\n");
  }
  std::signal(SIGPIPE, SIG_DFL);
}

// Reads from `fd` until `want` bytes have come, the writers are gone, or the
// deadline has passed; false only for the deadline.
bool read_before(int fd, std::size_t want, std::chrono::steady_clock::time_point deadline,
                 std::vector<std::uint8_t>& into) {
  while (into.size() < want) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    std::uint8_t buffer[65536];
    ssize_t n = read(fd, buffer, std::min(sizeof buffer, want - into.size()));
    if (n <= 0) return true;
    into.insert(into.end(), buffer, buffer + n);
  }
  return true;
}

// A reader that goes away in the middle of the show, after it took a little:
// the run ends at once with one line and exit status 1, not at the show's
// end, which lies far beyond the test's time.
TEST(HostRun, AReaderGoneInTheMiddleEndsTheRunPromptly) {
  const char* const options[] = {"--video", "--audio", "--trace"};
  std::vector<std::array<int, 2>> pipes;
  std::vector<std::unique_ptr<host_test::HostChild>> children;
  TempDir dir("reader_gone");
  g_frames = 10'000'000;
  for (std::size_t i = 0; i < std::size(options); ++i) {
    std::array<int, 2> fds{};
    ASSERT_EQ(pipe(fds.data()), 0);
    pipes.push_back(fds);
  }
  // Each run writes into its pipe; no run holds a reading end.
  const auto no_readers = [&pipes] {
    for (const std::array<int, 2>& fds : pipes) close(fds[0]);
    install_stop_signals_afresh();
  };
  for (std::size_t i = 0; i < std::size(options); ++i)
    children.push_back(std::make_unique<host_test::HostChild>(
        moving_program,
        std::vector<std::string>{"--headless", "--data", dir.path().string(), options[i],
                                 "/dev/fd/" + std::to_string(pipes[i][1])},
        no_readers));
  for (const std::array<int, 2>& fds : pipes) close(fds[1]);
  for (std::size_t i = 0; i < std::size(options); ++i) {
    SCOPED_TRACE(options[i]);
    std::vector<std::uint8_t> taken;
    EXPECT_TRUE(read_before(pipes[i][0], 4096, std::chrono::steady_clock::now() + std::chrono::seconds(10), taken));
    close(pipes[i][0]);
    const auto gone = std::chrono::steady_clock::now();
    host_test::ChildOutcome r = children[i]->wait(std::chrono::seconds(10));
    EXPECT_LT(std::chrono::steady_clock::now() - gone, std::chrono::seconds(2));
    EXPECT_EQ(r.exit_code, kExitHostError);
    EXPECT_EQ(r.errors, "host_test: cannot write '/dev/fd/" + std::to_string(pipes[i][1]) + "': Broken pipe\n");
  }
}

// After a stop signal a pipe is closed once its reader has taken the rest:
// a reader that starts only after the signal (within the stall limit) gets
// every byte that was queued, whole frames, and the run ends quietly with
// the signal's status once it has.
TEST(HostRun, AfterAStopAPipeIsClosedOnceItsReaderHasTakenTheRest) {
  TempDir dir("rest_taken");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  g_frames = 10'000'000;
  host_test::HostChild child(
      moving_program, {"--headless", "--data", dir.path().string(), "--video", "/dev/fd/" + std::to_string(fds[1])},
      [reader = fds[0]] {
        close(reader);
        install_stop_signals_afresh();
      });
  close(fds[1]);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the queue fills meanwhile
  kill(child.pid(), SIGINT);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(child.running());  // waiting for the reader
  std::vector<std::uint8_t> video;
  EXPECT_TRUE(read_before(fds[0], SIZE_MAX, std::chrono::steady_clock::now() + std::chrono::seconds(10), video));
  close(fds[0]);
  host_test::ChildOutcome r = child.wait(std::chrono::seconds(10));
  EXPECT_EQ(r.exit_code, 128 + SIGINT);
  EXPECT_EQ(r.errors, "");
  const std::size_t kFrame = 640 * 480 * 3 / 2 + 6;
  ASSERT_GT(video.size(), 63u);
  EXPECT_EQ((video.size() - 63) % kFrame, 0u);
  EXPECT_GT(video.size(), 32u << 20);  // the queue's worth, not what the pipe itself holds
}

// An encoder fed through two pipes reads them in its own order: the video's
// stream header, then a good stretch of the sound before any picture, then
// both. The run (in a child process, so that a stall cannot hang the test)
// must not wait on the video while the reader waits on the sound.
TEST(HostRun, AReaderOfTwoPipesTakesThemInItsOwnOrder) {
  TempDir dir("pipe_order");
  int video[2], audio[2];
  ASSERT_EQ(pipe(video), 0);
  ASSERT_EQ(pipe(audio), 0);
  std::fflush(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(video[0]);
    close(audio[0]);
    install_stop_signals();
    g_frames = 140;  // two seconds of show, about 350 KB of sound
    _exit(run_program("host_test", moving_program,
                      {"--headless", "--data", dir.path().string(), "--video", "/dev/fd/" + std::to_string(video[1]),
                       "--audio", "/dev/fd/" + std::to_string(audio[1])}));
  }
  close(video[1]);
  close(audio[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  const std::size_t kStreamHeader = 63;  // "YUV4MPEG2 W640 H480 ...\n"
  std::vector<std::uint8_t> video_bytes, audio_bytes;
  bool in_time = read_before(video[0], kStreamHeader, deadline, video_bytes) &&
                 read_before(audio[0], 256 * 1024, deadline, audio_bytes);
  if (in_time) {
    std::thread sound([&] { read_before(audio[0], SIZE_MAX, deadline, audio_bytes); });
    in_time = read_before(video[0], SIZE_MAX, deadline, video_bytes);
    sound.join();
  }
  if (!in_time) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(video[0]);
  close(audio[0]);
  ASSERT_TRUE(in_time) << "the run stalled with " << video_bytes.size() << " bytes of video and "
                       << audio_bytes.size() << " of sound read";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(std::string(video_bytes.begin(), video_bytes.begin() + 10), "YUV4MPEG2 ");
  EXPECT_GT(audio_bytes.size(), 256u * 1024);
  EXPECT_EQ((video_bytes.size() - kStreamHeader) % (640 * 480 * 3 / 2 + 6), 0u);
}

// Opens the named pipe for writing and closes it again, should a reader
// wait for a writer that never came.
void release_reader_of(const std::filesystem::path& fifo) {
  int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd >= 0) close(fd);
}

// Readers of two named pipes, as `exec 4<a; exec 3<v` in a shell or an
// encoder given the sound first: each pipe opens when its reader comes and
// ends when everything queued for it is written, whatever the other does.
TEST(HostRun, NamedPipesOpenAndEndInTheOrderTheirReadersTakeThem) {
  for (bool audio_opened_first : {true, false}) {
    SCOPED_TRACE(audio_opened_first ? "the sound opened first" : "the video opened first");
    TempDir dir("fifo_order");
    const std::filesystem::path v = dir / "v", a = dir / "a";
    ASSERT_EQ(mkfifo(v.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(a.c_str(), 0600), 0);
    g_frames = 140;  // two seconds of show: 55 MB of video wait while the sound is read
    host_test::HostChild child(
        moving_program, {"--headless", "--data", dir.path().string(), "--video", v.string(), "--audio", a.string()},
        install_stop_signals_afresh);
    std::vector<std::uint8_t> video_bytes, audio_bytes;
    std::atomic<bool> read_all{false};
    std::thread reader([&] {
      const int first = open((audio_opened_first ? a : v).c_str(), O_RDONLY);
      const int second = open((audio_opened_first ? v : a).c_str(), O_RDONLY);
      // The sound to its end before any picture.
      read_to_the_end(audio_opened_first ? first : second, audio_bytes);
      read_to_the_end(audio_opened_first ? second : first, video_bytes);
      close(first);
      close(second);
      read_all = true;
    });
    host_test::ChildOutcome r = child.wait(std::chrono::seconds(20));
    for (int i = 0; i < 100 && !read_all; ++i) {
      release_reader_of(a);
      release_reader_of(v);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    reader.join();
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    // The two streams whole, and as long as each other.
    const std::size_t kFrame = 640 * 480 * 3 / 2 + 6;
    EXPECT_GT(video_bytes.size(), 63u + 100 * kFrame);
    if (video_bytes.size() < 63 || audio_bytes.size() < 44) continue;
    EXPECT_EQ((video_bytes.size() - 63) % kFrame, 0u);
    EXPECT_EQ(audio_bytes.size() % 4, 0u);
    EXPECT_NEAR((audio_bytes.size() - 44) / 4 / 44'100.0, (video_bytes.size() - 63) / kFrame / 60.0, 1.0 / 60);
  }
}

// A named pipe that nobody opens: the run waits for its reader, and after
// a second says once which output waits; signals still end the run. The
// video waits while the show runs (its queue full), the trace at the end.
TEST(HostRun, ARunWaitingForAReaderSaysSoOnce) {
  const char* const options[] = {"--video", "--trace"};
  std::vector<std::unique_ptr<TempDir>> dirs;
  std::vector<std::unique_ptr<host_test::HostChild>> children;
  g_frames = 100'000;
  for (const char* option : options) {
    dirs.push_back(std::make_unique<TempDir>(std::string("no_reader") + (option + 2)));
    const std::filesystem::path fifo = *dirs.back() / "p";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    children.push_back(std::make_unique<host_test::HostChild>(
        moving_program,
        std::vector<std::string>{"--headless", "--data", dirs.back()->path().string(), "--seconds",
                                 option == std::string("--trace") ? "1" : "1000", option, fifo.string()},
        install_stop_signals_afresh));
  }
  for (std::size_t i = 0; i < std::size(options); ++i) {
    SCOPED_TRACE(options[i]);
    const std::string fifo = (*dirs[i] / "p").string();
    const std::string notice = "host_test: waiting for a reader of '" + fifo + "' (" + options[i] + ")\n";
    EXPECT_EQ(children[i]->first_error_line(std::chrono::seconds(10)), notice);
    EXPECT_TRUE(children[i]->running());
    kill(children[i]->pid(), SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // two signals, not one pending
    kill(children[i]->pid(), SIGINT);
    host_test::ChildOutcome r = children[i]->wait(std::chrono::seconds(10));
    EXPECT_EQ(r.exit_code, 128 + SIGINT);
    EXPECT_EQ(r.errors, "host_test: cannot finish '" + fifo + "': no reader opened it\n");
  }
}

// Signals while a pipe does not drain, its reader never there or never
// reading: the show ends and the files are complete at once; the pipe is
// given up on at the next signal, or after PipeSink's stall limit; the run
// exits with the first signal's code. The cases run side by side.
TEST(HostRun, APipeThatDoesNotDrainIsGivenUpOnAfterAStop) {
  struct Case {
    const char* what;
    std::vector<int> signals;  // half a second apart
    bool reader;               // a reader opens the pipe but never reads
    const char* why;
  };
  const Case cases[] = {
      {"no reader, one signal", {SIGTERM}, false, "no reader opened it"},
      {"no reader, two signals", {SIGINT, SIGINT}, false, "no reader opened it"},
      {"a reader that never reads, one signal", {SIGHUP}, true, "its reader took nothing for 5 s after the stop"},
      {"a reader that never reads, two signals", {SIGTERM, SIGINT}, true,
       "a second signal came before its reader had taken it all"},
  };
  constexpr std::size_t kCases = std::size(cases);
  std::vector<std::unique_ptr<TempDir>> dirs;
  std::vector<std::unique_ptr<host_test::HostChild>> children;
  std::vector<int> held(kCases, -1);  // the readers' ends
  std::vector<std::thread> openers;
  g_frames = 100'000;  // far longer than the test
  for (std::size_t i = 0; i < kCases; ++i) {
    dirs.push_back(std::make_unique<TempDir>("stalled_pipe" + std::to_string(i)));
    const TempDir& dir = *dirs.back();
    ASSERT_EQ(mkfifo((dir / "v").c_str(), 0600), 0);
    children.push_back(std::make_unique<host_test::HostChild>(
        moving_program,
        std::vector<std::string>{"--headless", "--data", dir.path().string(), "--video", (dir / "v").string(),
                                 "--audio", (dir / "a.wav").string(), "--trace", (dir / "t").string()},
        install_stop_signals_afresh));
  }
  // Threads only once every child is started: see HostChild.
  for (std::size_t i = 0; i < kCases; ++i)
    if (cases[i].reader)
      openers.emplace_back([&held, i, path = *dirs[i] / "v"] { held[i] = open(path.c_str(), O_RDONLY); });
  for (std::thread& t : openers) t.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the video's queue fills meanwhile
  std::vector<std::chrono::steady_clock::time_point> last_signal(kCases);
  for (std::size_t round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < kCases; ++i) {
      if (round >= cases[i].signals.size()) continue;
      kill(children[i]->pid(), cases[i].signals[round]);
      last_signal[i] = std::chrono::steady_clock::now();
    }
    if (round == 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  // The regular files are complete while the runs still wait for their pipes.
  for (std::size_t i = 0; i < kCases; ++i) {
    if (cases[i].signals.size() > 1) continue;
    SCOPED_TRACE(cases[i].what);
    host_test::Wav audio;
    audio.error = "not there";
    for (int tries = 0; tries < 100 && !audio.error.empty(); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      audio = host_test::read_wav(*dirs[i] / "a.wav");
    }
    EXPECT_EQ(audio.error, "");
    EXPECT_FALSE(audio.samples.empty());
    EXPECT_TRUE(children[i]->running());
  }
  // When each run ends.
  std::vector<std::optional<std::chrono::steady_clock::time_point>> ended(kCases);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (std::size_t left = kCases; left > 0 && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (std::size_t i = 0; i < kCases; ++i) {
      if (ended[i] || children[i]->running()) continue;
      ended[i] = std::chrono::steady_clock::now();
      --left;
    }
  }
  for (std::size_t i = 0; i < kCases; ++i) {
    SCOPED_TRACE(cases[i].what);
    host_test::ChildOutcome r = children[i]->wait(std::chrono::seconds(1));
    if (held[i] >= 0) close(held[i]);
    ASSERT_TRUE(ended[i]);
    const auto waited = *ended[i] - last_signal[i];
    EXPECT_EQ(r.exit_code, 128 + cases[i].signals[0]);
    const std::string waited_for = cases[i].reader ? "" : "host_test: waiting for a reader of '" +
                                                             (*dirs[i] / "v").string() + "' (--video)\n";
    EXPECT_EQ(r.errors,
              waited_for + "host_test: cannot finish '" + (*dirs[i] / "v").string() + "': " + cases[i].why + "\n");
    if (cases[i].signals.size() > 1) {
      EXPECT_LT(waited, PipeSink::kStallLimit / 2);
    } else {
      EXPECT_GE(waited, PipeSink::kStallLimit);
    }
    EXPECT_EQ(host_test::read_wav(*dirs[i] / "a.wav").error, "");
    EXPECT_FALSE(host_test::trace_frames(host_test::read_lines(*dirs[i] / "t")).empty());
  }
}

// Three pipes nobody opens and one stop signal: they are given up on
// together after the stall limit, not one after the other, and each says so
// in a line of its own.
TEST(HostRun, PipesWithoutReadersAreGivenUpOnTogether) {
  TempDir dir("pipes_together");
  for (const char* name : {"v", "a", "t"}) ASSERT_EQ(mkfifo((dir / name).c_str(), 0600), 0);
  g_frames = 100'000;
  host_test::HostChild child(moving_program,
                             {"--headless", "--data", dir.path().string(), "--video", (dir / "v").string(), "--audio",
                              (dir / "a").string(), "--trace", (dir / "t").string()},
                             install_stop_signals_afresh);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  kill(child.pid(), SIGTERM);
  const auto signalled = std::chrono::steady_clock::now();
  while (child.running() && std::chrono::steady_clock::now() - signalled < std::chrono::seconds(20))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const auto waited = std::chrono::steady_clock::now() - signalled;
  host_test::ChildOutcome r = child.wait(std::chrono::seconds(1));
  EXPECT_EQ(r.exit_code, 128 + SIGTERM);
  EXPECT_GE(waited, PipeSink::kStallLimit);
  EXPECT_LT(waited, PipeSink::kStallLimit + std::chrono::seconds(2));
  for (const char* name : {"v", "a", "t"}) {
    const std::string line = "host_test: cannot finish '" + (dir / name).string() + "': no reader opened it\n";
    EXPECT_NE(r.errors.find(line), std::string::npos) << r.errors;
  }
}

// A reader that opens the pipe within the first second: the run does not
// say it waits.
TEST(HostRun, AReaderThatComesWithinTheSecondGetsNoNotice) {
  TempDir dir("reader_in_time");
  ASSERT_EQ(mkfifo((dir / "v").c_str(), 0600), 0);
  g_frames = 400;
  host_test::HostChild child(moving_program,
                             {"--headless", "--data", dir.path().string(), "--video", (dir / "v").string()},
                             install_stop_signals_afresh);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const int reader = open((dir / "v").c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  std::vector<std::uint8_t> video;
  read_to_the_end(reader, video);
  close(reader);
  host_test::ChildOutcome r = child.wait(std::chrono::seconds(20));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.errors, "");
  EXPECT_GT(video.size(), 63u);
}

// Closed standard descriptors are opened on /dev/null before anything else:
// an output never takes their place, so nothing meant for them lands in it.
TEST(HostMain, ClosedStandardDescriptorsAreNoOutputs) {
  TempDir dir("closed_standard");
  // DOS says on standard error that it is a folder, and the WAV is on
  // standard output's number unless that was filled.
  std::filesystem::create_directories(dir / "PROBE.BIN");
  for (int closed : {STDOUT_FILENO, STDERR_FILENO}) {
    SCOPED_TRACE(closed);
    const std::filesystem::path wav = dir / ("s" + std::to_string(closed) + ".wav");
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      close(closed);
      std::string data = dir.path().string(), out = wav.string();
      std::string name = "host_test", headless = "--headless", data_option = "--data", seconds = "--seconds",
                  one = "1", audio = "--audio";
      char* argv[] = {name.data(), headless.data(), data_option.data(), data.data(), seconds.data(),
                      one.data(),  audio.data(),    out.data(),         nullptr};
      _exit(host_main(8, argv, "host_test", probing_program, {}));
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << "PROBE.BIN is no file";
    EXPECT_EQ(host_test::read_wav(wav).error, "");
  }
}

}  // namespace
}  // namespace host
