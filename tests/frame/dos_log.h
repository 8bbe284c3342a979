#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/pc.h"

namespace frame_test {

// Everything a program run shows the frame tests: its DOS requests, its trace
// lines, and the DOS blocks and stack at each trace line.
struct ProgramLog {
  struct DosCall {
    std::uint8_t ah;
    std::uint8_t al;
    std::uint16_t bx;
    std::uint16_t es;
    std::string name;  // open (3Dh): the ASCIIZ name at DS:DX
  };
  struct TraceLine {
    std::string line;
    std::vector<pc::MemoryBlock> blocks;
    std::uint16_t ss, sp;
    bool interrupts_enabled;
    std::size_t software_interrupts;  // how many had been made by then
  };
  std::vector<DosCall> dos;
  std::vector<TraceLine> trace;
  std::vector<std::uint8_t> interrupts;  // every software interrupt number, in order
  std::vector<pc::MemoryBlock> blocks_at_exit;
  int exit_code = -1;

  // Index of the trace line, or -1.
  int find(const std::string& line) const {
    for (std::size_t i = 0; i < trace.size(); ++i)
      if (trace[i].line == line) return static_cast<int>(i);
    return -1;
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const TraceLine& t : trace) out.push_back(t.line);
    return out;
  }
};

// Runs `program` on `pc` as the host does and records it.
inline ProgramLog run_program(pc::Pc& pc, pc::ProgramMain program) {
  ProgramLog log;
  pc.machine.on_software_interrupt([&](std::uint8_t n, const pc::Regs& r) {
    log.interrupts.push_back(n);
    if (n != 0x21) return;
    std::string name;
    if (r.ah() == 0x3D)
      for (std::uint16_t i = r.dx(); *pc.machine.ram(r.ds, i) != 0; ++i) name += static_cast<char>(*pc.machine.ram(r.ds, i));
    log.dos.push_back({r.ah(), r.al(), r.bx(), r.es, name});
    if (r.ah() == 0x4C) log.blocks_at_exit = pc.dos.allocated_blocks();
  });
  pc.machine.set_trace_sink([&](const std::string& line) {
    const pc::Regs& cpu = pc.machine.cpu();
    log.trace.push_back(
        {line, pc.dos.allocated_blocks(), cpu.ss, cpu.sp(), pc.machine.interrupt_flag(), log.interrupts.size()});
  });
  pc.dos.start_program();
  try {
    program(pc);
  } catch (const pc::ProgramExit& e) {
    log.exit_code = e.code();
  }
  return log;
}

}  // namespace frame_test
