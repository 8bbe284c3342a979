#pragma once
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/machine.h"
#include "platform/dos/child_link.h"
#include "platform/dos/data_folder.h"
#include "platform/dos/file_table.h"
#include "platform/dos/memory_arena.h"

namespace pc {

// DOS as the programs use it (interrupt 21h): the conventional-memory arena,
// read-only files of one data folder, "$" strings, running another program
// (4B00h: a host executable of the data folder, see host_program.h), exit with
// a return code.
//
// Conventional memory, in paragraphs (segments):
//   0000-003F  interrupt vector table        0040-004F  BIOS data area
//   0050-07EF  DOS itself (nothing of it is emulated in memory)
//   07F0       header of the environment block; 07F1-07FE the block (224 bytes)
//   07FF       header of the program's block
//   0800       the program segment prefix (PSP); the program's block starts
//              here and at start-up takes all the rest of the arena, 9800h
//              paragraphs up to 9FFF, as DOS gives a program the largest block
//   0810-090F  the initial stack: SS = PSP+10h, SP = 1000h (4 KB)
//   0910-      the program image: reserve_image() hands out paragraphs here
//   A000       video memory: the arena ends below it
// Every block has a one-paragraph header in front of it, holding the memory
// control block DOS keeps there ('M', or 'Z' for the last; owner; size), so a
// block of n paragraphs takes n + 1 and the sizes reported match DOS's.
class Dos {
 public:
  static constexpr std::uint16_t kArenaStart = 0x07F0;  // first block header
  static constexpr std::uint16_t kArenaEnd = 0xA000;
  static constexpr std::uint16_t kEnvironmentParagraphs = 0x0E;
  static constexpr std::uint16_t kProgramSegment = 0x0800;  // the PSP
  static constexpr std::uint16_t kStackOffset = 0x10;       // SS = PSP + 10h
  static constexpr std::uint16_t kStackTop = 0x1000;        // SP
  static constexpr std::uint16_t kImageOffset = 0x110;      // first image paragraph = PSP + 110h
  static constexpr std::uint16_t kDosOwner = 0x0008;        // owner of blocks DOS allocates for itself

  Dos(Machine& machine, std::filesystem::path current_directory);
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  // Sets up the program's block and PSP and the registers DOS starts a program
  // with. Called once by the host before the program's entry runs; a second
  // call starts over with a fresh arena and no open files.
  void start_program();
  std::uint16_t psp() const { return psp_; }
  std::uint16_t environment() const { return environment_; }

  // Fixed data of the program (names, parameter blocks) placed in its image:
  // the next `paragraphs` paragraphs after the stack, zeroed. Throws
  // MachineFault if they do not fit in the program's block.
  std::uint16_t reserve_image(std::uint16_t paragraphs);

  // Where "$" strings go (standard output by default) and the host's one-line
  // notices (standard error by default).
  void set_output(std::ostream& out) { output_ = &out; }
  void set_diagnostics(std::ostream& out) { diagnostics_ = &out; }

  const MemoryArena& arena() const { return arena_; }
  // The blocks in use (environment and program block included).
  std::vector<MemoryBlock> allocated_blocks() const { return arena_.allocated(); }
  const FileTable& files() const { return files_; }
  const DataFolder& folder() const { return folder_; }
  // Files the program may never open or run (see DataFolder::refuse_files).
  void refuse_files(std::vector<DataFolder::FileKey> files) { folder_.refuse_files(std::move(files)); }
  // How 4B00h starts a program and the wall clock the machine keeps pace
  // with while it runs: host processes and the host's clock unless a test
  // puts its own here. `clock` must outlive this DOS.
  void set_child_starter(ChildStarter starter, WallClock& clock) {
    starter_ = std::move(starter);
    clock_ = &clock;
  }
  // How the last program run by 4B00h ended: its exit code, 128 + signal if
  // it was killed, -1 if none has run.
  int last_child_status() const { return last_child_status_; }

 private:
  void dispatch(Regs& r);
  void fail(Regs& r, std::uint16_t error);
  void succeed(Regs& r) { r.set_carry(false); }

  void allocate(Regs& r);
  void release(Regs& r);
  void resize(Regs& r);
  void open(Regs& r);
  void read(Regs& r);
  void seek(Regs& r);
  void close(Regs& r);
  void print(Regs& r);
  void execute(Regs& r);
  // The DOS error for a file that could not be opened, and the host's line
  // about it (empty where the error says enough).
  static std::uint16_t refusal_error(DataFolder::Found found);
  std::string refusal(const DataFolder::Opened& file) const;
  std::vector<std::string> command_tail_words(std::uint16_t seg, std::uint16_t off);
  [[noreturn]] void exit(std::uint8_t code);

  std::string read_name(std::uint16_t seg, std::uint16_t off);
  std::uint16_t owner() const { return psp_ ? psp_ : kDosOwner; }
  void write_headers();
  void write_psp();
  void write_environment();

  Machine& machine_;
  DataFolder folder_;
  MemoryArena arena_;
  FileTable files_;
  std::ostream* output_;
  std::ostream* diagnostics_;
  std::uint16_t psp_ = 0;
  std::uint16_t environment_ = 0;
  std::uint16_t image_next_ = 0;
  int last_child_status_ = -1;
  ChildStarter starter_;
  WallClock* clock_;
};

}  // namespace pc
