#pragma once
// Running a program through the host in-process, as its executable would.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/pc.h"
#include "tests/host/child_process.h"

namespace host_test {

struct RunOutcome {
  int exit_code = -1;
  std::string errors;  // what the run wrote to standard error
};

// `data_files`: the files the program reads from its data folder.
RunOutcome run_host(pc::ProgramMain program, const std::vector<std::string>& args,
                    std::span<const std::string_view> data_files = {});

// The same run in a child process, after `setup` has run there (a limit, a
// signal's disposition, another user), so that what it changes stays there
// (see ChildProcess).
class HostChild : public ChildProcess {
 public:
  HostChild(pc::ProgramMain program, const std::vector<std::string>& args, const std::function<void()>& setup);
};
ChildOutcome run_host_in_child(pc::ProgramMain program, const std::vector<std::string>& args,
                               const std::function<void()>& setup,
                               std::chrono::seconds limit = std::chrono::seconds(30));

// Small pieces of programs for the tests, each as the programs themselves do it.
void set_bios_mode(pc::Pc& pc, std::uint8_t mode);
void dos_exit(pc::Pc& pc, std::uint8_t code);
void wait_retrace_start(pc::Pc& pc);
void wait_frames(pc::Pc& pc, int frames);
void set_dac(pc::Pc& pc, std::uint8_t colour, std::uint8_t r, std::uint8_t g, std::uint8_t b);
// Opens the data file `name` for reading through DOS (3D00h): 0 when it
// opened, else the DOS error code.
std::uint16_t dos_open(pc::Pc& pc, const char* name);
// Mode 13h for three frames, then exit 0: a run over at once.
void three_frames_program(pc::Pc& pc);

// The lines of a trace file that describe frames, split into fields.
struct TraceFrame {
  std::uint64_t number = 0;
  std::uint64_t micros = 0;  // display time
  std::string size, rate, start, crc;
};
std::vector<TraceFrame> trace_frames(const std::vector<std::string>& lines);

// What a run stopped after about six frames leaves in `dir`: the trace "t",
// the video "v.y4m" and the audio "a.wav", complete, with as much audio as
// video.
void expect_complete_outputs_of_a_stopped_run(const std::filesystem::path& dir);

}  // namespace host_test
