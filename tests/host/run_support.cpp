/*
 * Gives the host tests their common tools: running a program in this process or in a child, short
 * BIOS, DOS and VGA sequences for test programs, and checks on the files a run leaves. The
 * sequences load registers and raise an interrupt, or write ports, on the emulated machine. The
 * trace parser turns text lines into records, which the check on stopped runs uses beside the
 * video and audio readers.
 */
#include "tests/host/run_support.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <utility>

#include "tests/host/file_readers.h"
#include "host/run.h"

namespace host_test {

RunOutcome run_host(pc::ProgramMain program, const std::vector<std::string>& args,
                    std::span<const std::string_view> data_files) {
  RunOutcome outcome;
  // Capture must begin before the run and be collected after it, or messages would miss the
  // outcome.
  testing::internal::CaptureStderr();
  outcome.exit_code = host::run_program("host_test", program, args, data_files);
  outcome.errors = testing::internal::GetCapturedStderr();
  return outcome;
}

HostChild::HostChild(pc::ProgramMain program, const std::vector<std::string>& args,
                     const std::function<void()>& setup)
    : ChildProcess(setup, [program, &args] { return host::run_program("host_test", program, args); }) {}

ChildOutcome run_host_in_child(pc::ProgramMain program, const std::vector<std::string>& args,
                               const std::function<void()>& setup, std::chrono::seconds limit) {
  return HostChild(program, args, setup).wait(limit);
}

void set_bios_mode(pc::Pc& pc, std::uint8_t mode) {
  pc.machine.cpu().set_ax(mode);
  pc.machine.interrupt(0x10);
}

void dos_exit(pc::Pc& pc, std::uint8_t code) {
  // Function 4Ch goes in the high byte and the exit code in the low one: code 7 gives 4C07h.
  pc.machine.cpu().set_ax(static_cast<std::uint16_t>(0x4C00 | code));
  pc.machine.interrupt(0x21);
}

std::uint16_t dos_open(pc::Pc& pc, const char* name) {
  // Room in 16-byte paragraphs including the closing zero: a 16-character name needs 17 bytes, and
  // 16 / 16 + 1 gives two paragraphs.
  const std::uint16_t at = pc.dos.reserve_image(static_cast<std::uint16_t>(std::strlen(name) / 16 + 1));
  std::memcpy(pc.machine.ram(at, 0), name, std::strlen(name) + 1);
  pc::Regs& cpu = pc.machine.cpu();
  cpu.ds = at;
  cpu.set_dx(0);
  cpu.set_ax(0x3D00);
  pc.machine.interrupt(0x21);
  return cpu.carry() ? cpu.ax() : 0;
}

void three_frames_program(pc::Pc& pc) {
  set_bios_mode(pc, 0x13);
  wait_frames(pc, 3);
  dos_exit(pc, 0);
}

void wait_retrace_start(pc::Pc& pc) {
  // Waiting for the bit to clear first makes this catch a new start; called during a retrace, the
  // second wait alone would end at once.
  pc.machine.wait_port(0x3DA, 0x08, 0x00);
  pc.machine.wait_port(0x3DA, 0x08, 0x08);
}

void wait_frames(pc::Pc& pc, int frames) {
  for (int i = 0; i < frames; ++i) wait_retrace_start(pc);
}

void set_dac(pc::Pc& pc, std::uint8_t colour, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // The index comes first, then red, green and blue in that order, each from 0 to 63.
  pc.machine.out8(0x3C8, colour);
  pc.machine.out8(0x3C9, r);
  pc.machine.out8(0x3C9, g);
  pc.machine.out8(0x3C9, b);
}

std::vector<TraceFrame> trace_frames(const std::vector<std::string>& lines) {
  std::vector<TraceFrame> frames;
  for (const std::string& line : lines) {
    if (line.rfind("frame ", 0) != 0) continue;
    std::istringstream in(line.substr(6));
    TraceFrame f;
    std::string time;
    in >> f.number >> time >> f.size >> f.rate >> f.start >> f.crc;
    std::size_t dot = time.find('.');
    // The fraction is added as whole microseconds, so it must have six digits: "1.250000" gives
    // 1,250,000.
    f.micros = std::stoull(time.substr(0, dot)) * 1'000'000 + std::stoull(time.substr(dot + 1));
    frames.push_back(f);
  }
  return frames;
}

void expect_complete_outputs_of_a_stopped_run(const std::filesystem::path& dir) {
  std::vector<TraceFrame> frames = trace_frames(read_lines(dir / "t"));
  EXPECT_GE(frames.size(), 5u);
  EXPECT_LE(frames.size(), 7u);
  Y4m video = read_y4m(dir / "v.y4m");
  Wav audio = read_wav(dir / "a.wav");
  EXPECT_EQ(video.error, "");
  EXPECT_EQ(audio.error, "");
  // Halving turns interleaved samples into stereo frames; the two durations may differ by one
  // video frame at 60 per second.
  EXPECT_NEAR(audio.samples.size() / 2 / 44'100.0, video.frames.size() / 60.0, 1.0 / 60);
}

}  // namespace host_test
