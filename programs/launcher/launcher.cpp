#include "programs/launcher/launcher.h"

#include <cstring>

#include "player/data_layout.h"
#include "player/player.h"
#include "programs/launcher/launcher_data.h"

namespace launcher {

namespace {
constexpr std::uint16_t kOwnParagraphs = 0x2710;    // the launcher's block after the resize
constexpr std::uint16_t kStackParagraphs = 0x80;    // stack_block, 2 KB
constexpr std::uint16_t kStackPointer = 0x07FE;
constexpr std::uint16_t kCardBase = 0x220;
constexpr std::uint16_t kDacWriteIndex = 0x3C8;
constexpr std::uint16_t kDacData = 0x3C9;

void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// The fixed data as the program image holds it.
void write_data(std::uint8_t* seg_base, std::uint16_t seg) {
  using namespace data;
  std::memcpy(seg_base + kModuleName, kModuleNameText, sizeof kModuleNameText);
  std::memcpy(seg_base + kProgramName, kProgramNameText, sizeof kProgramNameText);
  std::uint8_t* block = seg_base + kExecParameterBlock;
  put16(block + 0, 0);  // environment 0: the child gets a copy of ours
  put16(block + 2, kEmptyCommandTail);
  put16(block + 4, seg);
  for (int fcb = 0; fcb < 2; ++fcb) {  // both FCB pointers at the one empty FCB
    put16(block + 6 + 4 * fcb, kEmptyFcb);
    put16(block + 8 + 4 * fcb, seg);
  }
  seg_base[kEmptyCommandTail] = 0;
  seg_base[kEmptyCommandTail + 1] = 0x0D;
  std::memset(seg_base + kEmptyFcb, 0, kFcbBytes);
  std::memset(seg_base + kEmptyFcb + 1, ' ', 11);
}

void int21(pc::Machine& m, std::uint16_t ax) {
  m.cpu().set_ax(ax);
  m.interrupt(0x21);
}

void set_dac_colour_black(pc::Machine& m, std::uint8_t colour) {
  m.out8(kDacWriteIndex, colour);
  for (int i = 0; i < 3; ++i) m.out8(kDacData, 0);
}

// The video BIOS's mode set (int 10h, function 00h).
void set_bios_mode(pc::Machine& m, std::uint8_t mode) {
  m.cpu().set_ax(mode);
  m.interrupt(0x10);
}

// A stop of the run while the music plays (the host's time limit, Escape)
// leaves the player's vectors in the table; they are put back as the player
// found them, so nothing points at a player that no longer exists.
class VectorsBack {
 public:
  VectorsBack(pc::Machine& m, const player::Player& p)
      : m_(m), timer_(m.vector(0x08)), volume_(m.vector(0xF0)), player_(p) {}
  ~VectorsBack() {
    if (m_.vector(0x08) == player_.timer_handler()) m_.set_vector(0x08, timer_);
    if (m_.vector(0xF0) == player_.volume_handler()) m_.set_vector(0xF0, volume_);
  }

 private:
  pc::Machine& m_;
  pc::FarPtr timer_, volume_;
  const player::Player& player_;
};
}  // namespace

void run_launcher(pc::Pc& pc, player::Player& player) {
  using namespace data;
  pc::Machine& m = pc.machine;
  pc::Regs& cpu = m.cpu();
  const std::uint16_t psp = cpu.es;  // DOS starts a program with ES at its PSP
  const std::uint16_t own = pc.dos.reserve_image(kParagraphs);
  write_data(m.ram(own, 0), own);
  cpu.ds = own;

  // 1. The launcher's own block shrinks to its size; the rest goes back to DOS.
  cpu.es = psp;
  cpu.set_bx(kOwnParagraphs);
  int21(m, 0x4A00);

  // 2. The stack_block; SS and SP are set back to back.
  cpu.set_bx(kStackParagraphs);
  int21(m, 0x4800);
  cpu.ss = cpu.ax();
  cpu.set_sp(kStackPointer);
  put16(m.ram(own, kStackSegment), cpu.ax());

  // 3. Text in the default attribute disappears: colours 0 and 7 black.
  set_dac_colour_black(m, 0);
  set_dac_colour_black(m, 7);

  // 4-6. The music; init and load return with another DS.
  VectorsBack vectors_back(m, player);
  std::uint16_t saved_ds = cpu.ds;
  player.player_init(kCardBase);
  cpu.ds = saved_ds;
  saved_ds = cpu.ds;
  player.player_load(pc::FarPtr{kModuleName, own});
  cpu.ds = saved_ds;
  player.player_start();

  // 7. DOS runs plun.exe and returns when it has ended; its result is not asked for.
  const pc::Regs saved = cpu;
  cpu.set_dx(kProgramName);
  cpu.es = own;
  cpu.set_bx(kExecParameterBlock);
  int21(m, 0x4B00);
  cpu.eax = saved.eax;
  cpu.ebx = saved.ebx;
  cpu.ecx = saved.ecx;
  cpu.edx = saved.edx;
  cpu.esi = saved.esi;
  cpu.edi = saved.edi;
  cpu.ebp = saved.ebp;
  cpu.ds = saved.ds;
  cpu.es = saved.es;

  // 8-11. Music off, text screen back, stack_block freed, exit 0.
  player.player_stop();
  set_bios_mode(m, 0x03);
  cpu.es = static_cast<std::uint16_t>(m.ram(own, kStackSegment)[0] | (m.ram(own, kStackSegment)[1] << 8));
  int21(m, 0x4900);
  int21(m, 0x4C00);
}

}  // namespace launcher

namespace {
constexpr std::string_view kDataFiles[] = {launcher::data::kModuleNameText, launcher::data::kProgramNameText};
}  // namespace

std::span<const std::string_view> launcher_data_files() { return kDataFiles; }

void launcher_main(pc::Pc& pc) {
  player::Player player(pc.machine, pc.dos.reserve_image(player::layout::kDataParagraphs));
  launcher::run_launcher(pc, player);
}
