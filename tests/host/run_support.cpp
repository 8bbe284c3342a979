#include "run_support.h"

#include <gtest/gtest.h>

#include <sstream>

#include "host/run.h"

namespace host_test {

RunOutcome run_host(pc::ProgramMain program, const std::vector<std::string>& args) {
  RunOutcome outcome;
  testing::internal::CaptureStderr();
  outcome.exit_code = host::run_program("host_test", program, args);
  outcome.errors = testing::internal::GetCapturedStderr();
  return outcome;
}

void set_bios_mode(pc::Pc& pc, std::uint8_t mode) {
  pc.machine.cpu().set_ax(mode);
  pc.machine.interrupt(0x10);
}

void dos_exit(pc::Pc& pc, std::uint8_t code) {
  pc.machine.cpu().set_ax(static_cast<std::uint16_t>(0x4C00 | code));
  pc.machine.interrupt(0x21);
}

void wait_retrace_start(pc::Pc& pc) {
  pc.machine.wait_port(0x3DA, 0x08, 0x00);
  pc.machine.wait_port(0x3DA, 0x08, 0x08);
}

void wait_frames(pc::Pc& pc, int frames) {
  for (int i = 0; i < frames; ++i) wait_retrace_start(pc);
}

void set_dac(pc::Pc& pc, std::uint8_t colour, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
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
    f.micros = std::stoull(time.substr(0, dot)) * 1'000'000 + std::stoull(time.substr(dot + 1));
    frames.push_back(f);
  }
  return frames;
}

}  // namespace host_test
