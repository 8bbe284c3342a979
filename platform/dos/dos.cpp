#include "platform/dos/dos.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstring>
#include <iostream>

#include "platform/dos/child_wait.h"
#include "platform/dos/host_program.h"

namespace pc {

namespace {
constexpr std::size_t kMaxNameLength = 128;  // DOS's longest path, terminator included

void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// The environment strings every program finds, then (DOS 3 and later) a word
// count of 1 and the program's own path.
constexpr char kEnvironment[] = "COMSPEC=C:\\COMMAND.COM\0PATH=C:\\\0\0\1\0C:\\PROGRAM.EXE";
}  // namespace

Dos::Dos(Machine& machine, std::filesystem::path current_directory)
    : machine_(machine),
      folder_(std::move(current_directory)),
      output_(&std::cout),
      diagnostics_(&std::cerr),
      starter_(&HostProgram::start),
      clock_(&host_wall_clock()) {
  arena_.reset(kArenaStart, kArenaEnd);
  write_headers();
  machine_.set_vector(0x21, machine_.register_handler("dos", [this](Regs& r) { dispatch(r); }));
  machine_.set_vector(0x20, machine_.register_handler("dos terminate", [this](Regs&) { exit(0); }));
}

Dos::~Dos() = default;

void Dos::start_program() {
  files_.close_all();
  arena_.reset(kArenaStart, kArenaEnd);
  psp_ = 0;
  // The environment first, then the largest block for the program, as DOS
  // does when it loads a program; both belong to the program (owner = its
  // PSP), and the layout puts the PSP at kProgramSegment.
  environment_ = *arena_.allocate(kEnvironmentParagraphs, kProgramSegment);
  std::uint16_t program_paragraphs = arena_.largest_free();
  psp_ = *arena_.allocate(program_paragraphs, kProgramSegment);
  write_headers();
  std::memset(machine_.ram(psp_, 0), 0, std::size_t{program_paragraphs} * 16);
  write_environment();
  write_psp();
  image_next_ = static_cast<std::uint16_t>(psp_ + kImageOffset);

  Regs& cpu = machine_.cpu();
  cpu.ds = cpu.es = psp_;
  cpu.ss = static_cast<std::uint16_t>(psp_ + kStackOffset);
  cpu.esp = kStackTop;
}

void Dos::write_environment() {
  std::uint8_t* env = machine_.ram(environment_, 0);
  std::memset(env, 0, std::size_t{kEnvironmentParagraphs} * 16);
  std::memcpy(env, kEnvironment, sizeof kEnvironment);
}

void Dos::write_psp() {
  std::uint8_t* p = machine_.ram(psp_, 0);
  p[0x00] = 0xCD;  // int 20h
  p[0x01] = 0x20;
  put16(p + 0x02, static_cast<std::uint16_t>(psp_ + arena_.find(psp_)->paragraphs));  // first segment past the block
  for (int i = 0; i < 3; ++i) {  // terminate, Ctrl-Break and critical-error vectors 22h-24h
    FarPtr v = machine_.vector(static_cast<std::uint8_t>(0x22 + i));
    put16(p + 0x0A + 4 * i, v.offset);
    put16(p + 0x0C + 4 * i, v.segment);
  }
  put16(p + 0x16, psp_);  // parent: none above the first program
  const std::uint8_t handles[5] = {1, 1, 1, 0, 2};  // CON CON CON AUX PRN
  std::memset(p + 0x18, 0xFF, FileTable::kHandleCount);
  std::memcpy(p + 0x18, handles, sizeof handles);
  put16(p + 0x2C, environment_);
  put16(p + 0x32, FileTable::kHandleCount);
  put16(p + 0x34, 0x0018);
  put16(p + 0x36, psp_);
  p[0x50] = 0xCD;  // int 21h; retf
  p[0x51] = 0x21;
  p[0x52] = 0xCB;
  for (int fcb : {0x5C, 0x6C}) std::memset(p + fcb + 1, ' ', 11);  // two unopened FCBs
  p[0x80] = 0;     // empty command tail
  p[0x81] = 0x0D;
}

void Dos::write_headers() {
  const auto& chain = arena_.chain();
  for (std::size_t i = 0; i < chain.size(); ++i) {
    std::uint8_t* h = machine_.ram(static_cast<std::uint16_t>(chain[i].segment - 1), 0);
    std::memset(h, 0, 16);
    h[0] = i + 1 == chain.size() ? 'Z' : 'M';
    put16(h + 1, chain[i].owner);
    put16(h + 3, chain[i].paragraphs);
  }
}

std::uint16_t Dos::reserve_image(std::uint16_t paragraphs) {
  const MemoryBlock* block = arena_.find(psp_);
  std::uint32_t end = block ? std::uint32_t{psp_} + block->paragraphs : 0;
  if (!block || std::uint32_t{image_next_} + paragraphs > end) {
    char msg[120];
    std::snprintf(msg, sizeof msg, "the program's image has no room for %u more paragraphs", paragraphs);
    throw MachineFault(msg);
  }
  std::uint16_t seg = image_next_;
  image_next_ = static_cast<std::uint16_t>(image_next_ + paragraphs);
  std::memset(machine_.ram(seg, 0), 0, std::size_t{paragraphs} * 16);
  return seg;
}

void Dos::fail(Regs& r, std::uint16_t error) {
  r.set_ax(error);
  r.set_carry(true);
}

void Dos::dispatch(Regs& r) {
  switch (r.ah()) {
    case 0x09: return print(r);
    case 0x3D: return open(r);
    case 0x3E: return close(r);
    case 0x3F: return read(r);
    case 0x42: return seek(r);
    case 0x48: return allocate(r);
    case 0x49: return release(r);
    case 0x4A: return resize(r);
    case 0x4B: return execute(r);
    case 0x4C: exit(r.al());
    default: return fail(r, dos_error::kInvalidFunction);
  }
}

void Dos::allocate(Regs& r) {
  if (auto seg = arena_.allocate(r.bx(), owner())) {
    write_headers();
    r.set_ax(*seg);
    return succeed(r);
  }
  r.set_bx(arena_.largest_free());
  fail(r, dos_error::kInsufficientMemory);
}

void Dos::release(Regs& r) {
  if (arena_.release(r.es) != MemoryArena::Status::ok) return fail(r, dos_error::kInvalidBlock);
  write_headers();
  succeed(r);
}

void Dos::resize(Regs& r) {
  std::uint16_t largest = 0;
  switch (arena_.resize(r.es, r.bx(), &largest)) {
    case MemoryArena::Status::ok:
      write_headers();
      return succeed(r);
    case MemoryArena::Status::too_large:
      r.set_bx(largest);
      return fail(r, dos_error::kInsufficientMemory);
    case MemoryArena::Status::bad_block:
      return fail(r, dos_error::kInvalidBlock);
  }
}

std::string Dos::read_name(std::uint16_t seg, std::uint16_t off) {
  std::string name;
  for (std::size_t i = 0; i < kMaxNameLength; ++i) {
    char c = static_cast<char>(machine_.read8(seg, static_cast<std::uint16_t>(off + i)));
    if (c == '\0') return name;
    name += c;
  }
  return std::string();  // unterminated: names nothing
}

void Dos::open(Regs& r) {
  if ((r.al() & 0x07) != 0) return fail(r, (r.al() & 0x07) <= 2 ? dos_error::kAccessDenied
                                                                  : dos_error::kInvalidAccessMode);
  const std::string name = read_name(r.ds, r.dx());
  DataFolder::Opened file = folder_.open(name, DataFolder::Use::read);
  if (file.found != DataFolder::Found::file) {
    const std::string why = refusal(file);
    if (!why.empty()) *diagnostics_ << "dos: cannot open \"" << name << "\": " << why << std::endl;
    return fail(r, refusal_error(file.found));
  }
  FileTable::Opened opened = files_.open(std::move(file.fd));
  if (opened.error) return fail(r, opened.error);
  r.set_ax(opened.handle);
  succeed(r);
}

void Dos::read(Regs& r) {
  std::vector<std::uint8_t> buffer(r.cx());
  auto got = files_.read(r.bx(), buffer.data(), r.cx());
  if (!got) return fail(r, dos_error::kInvalidHandle);
  // The buffer is DS:DX onwards within the segment; video memory goes
  // through the VGA like any other write.
  for (std::uint32_t i = 0; i < *got; ++i) {
    std::uint16_t off = static_cast<std::uint16_t>(r.dx() + i);
    if (linear(r.ds, off) < Memory::kVideoFirst)
      *machine_.ram(r.ds, off) = buffer[i];
    else
      machine_.write8(r.ds, off, buffer[i]);
  }
  r.set_ax(static_cast<std::uint16_t>(*got));
  succeed(r);
}

void Dos::seek(Regs& r) {
  std::uint16_t error = 0;
  auto offset = static_cast<std::int32_t>((std::uint32_t{r.cx()} << 16) | r.dx());
  std::uint32_t position = files_.seek(r.bx(), r.al(), offset, &error);
  if (error) return fail(r, error);
  r.set_ax(static_cast<std::uint16_t>(position));
  r.set_dx(static_cast<std::uint16_t>(position >> 16));
  succeed(r);
}

void Dos::close(Regs& r) {
  if (!files_.close(r.bx())) return fail(r, dos_error::kInvalidHandle);
  succeed(r);
}

std::uint16_t Dos::refusal_error(DataFolder::Found found) {
  // A name that is there but cannot be opened as a file is access denied, as
  // DOS answers for a directory's name or a read-only file opened to write;
  // one that leads nowhere usable is not found.
  switch (found) {
    case DataFolder::Found::not_a_file:
    case DataFolder::Found::failed:
      return dos_error::kAccessDenied;
    default:
      return dos_error::kFileNotFound;
  }
}

std::string Dos::refusal(const DataFolder::Opened& file) const {
  switch (file.found) {
    case DataFolder::Found::outside: return "it leads outside " + folder_.path().string();
    case DataFolder::Found::the_folder: return "it leads to " + folder_.path().string() + " itself";
    case DataFolder::Found::too_many_links: return "too many links";
    case DataFolder::Found::refused: return "it is one of the files this run writes";
    case DataFolder::Found::failed: return std::strerror(file.error);
    case DataFolder::Found::not_a_file: return "it is " + DataFolder::not_a_file(file.type);
    default: return std::string();  // missing: the error code says it all
  }
}

void Dos::print(Regs& r) {
  std::string text;
  for (std::uint32_t i = 0; i < 0x10000; ++i) {
    char c = static_cast<char>(machine_.read8(r.ds, static_cast<std::uint16_t>(r.dx() + i)));
    if (c == '$') break;
    text += c;
  }
  output_->write(text.data(), static_cast<std::streamsize>(text.size()));
  output_->flush();
  r.set_al('$');
}

std::vector<std::string> Dos::command_tail_words(std::uint16_t seg, std::uint16_t off) {
  // A count byte, then up to 126 characters ended by 0Dh; words separated by
  // blanks become the arguments (no shell ever sees them).
  std::vector<std::string> words;
  std::uint8_t count = std::min<std::uint8_t>(machine_.read8(seg, off), 126);
  std::string word;
  for (std::uint8_t i = 0; i < count; ++i) {
    char c = static_cast<char>(machine_.read8(seg, static_cast<std::uint16_t>(off + 1 + i)));
    if (c == '\r' || c == '\0') break;
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

void Dos::execute(Regs& r) {
  if (r.al() != 0x00) return fail(r, dos_error::kInvalidFunction);  // only load-and-execute
  const std::string name = read_name(r.ds, r.dx());
  auto refuse = [&](std::uint16_t error, const std::string& why) {
    *diagnostics_ << "dos: cannot run \"" << name << "\": " << why << std::endl;
    fail(r, error);
  };
  // The name is a plain name of the data folder, looked up as for opening a
  // file; the host path is built here, never taken from the program. What
  // runs is the file that was opened and checked here, so no link or folder
  // swapped meanwhile can lead out.
  DataFolder::Opened program = folder_.open(name, DataFolder::Use::run);
  if (program.found == DataFolder::Found::missing)
    return refuse(dos_error::kFileNotFound, "no such program in " + folder_.path().string());
  if (program.found != DataFolder::Found::file) return refuse(refusal_error(program.found), refusal(program));
  std::error_code ec;
  std::filesystem::path directory = std::filesystem::absolute(folder_.path(), ec);
  if (ec) return refuse(dos_error::kAccessDenied, "the data folder has no path: " + ec.message());
  if (faccessat(program.fd.get(), "", X_OK, AT_EMPTY_PATH) != 0 && errno != EINVAL && errno != ENOSYS)
    return refuse(dos_error::kAccessDenied, "not executable on this host");
  char magic[2] = {};
  if (pread(program.fd.get(), magic, 2, 0) == 2 &&
      ((magic[0] == 'M' && magic[1] == 'Z') || (magic[0] == 'Z' && magic[1] == 'M')))
    return refuse(dos_error::kInvalidFormat, "a DOS executable; only host programs run here");

  // Parameter block at ES:BX: environment segment (the child always gets the
  // host's environment), the command tail, two FCBs (unused).
  std::uint16_t tail_off = machine_.read16(r.es, static_cast<std::uint16_t>(r.bx() + 2));
  std::uint16_t tail_seg = machine_.read16(r.es, static_cast<std::uint16_t>(r.bx() + 4));
  const auto began = clock_->now();  // the child's time runs from its start
  ChildStart started = starter_(program.fd.get(), program.entry, directory, command_tail_words(tail_seg, tail_off));
  if (!started.child) return refuse(started.dos_error, started.why);

  const Regs caller = r;
  machine_.trace("dos exec " + program.entry);
  last_child_status_ = wait_for_child(machine_, *started.child, *clock_, began, [&](std::uint16_t ax) {
    Regs request = caller;
    request.set_ax(ax);
    request.flags |= Regs::kInterrupt;
    machine_.interrupt(0xF0, request);
    return request.ax();
  });
  machine_.trace("dos exec " + program.entry + " ended " + std::to_string(last_child_status_));
  succeed(r);
}

void Dos::exit(std::uint8_t code) {
  files_.close_all();
  if (psp_) arena_.release_owned_by(psp_);
  write_headers();
  throw ProgramExit(code);
}

}  // namespace pc
