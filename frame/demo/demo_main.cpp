#include "frame/demo/demo_main.h"

#include <string>

#include "platform/dos/dos_requests.h"
#include "player/player.h"

namespace demo_frame {

namespace {

// Runs one part with the hand-over: a giving part's result is kept and handed
// unchanged to a taking part; plain parts get nothing.
struct PartCall {
  pc::Pc& pc;
  WindowCubeResult& hand_over;
  player::Player& music;
  void operator()(PlainPart part) const { part(pc); }
  void operator()(GivingPart part) const { hand_over = part(pc); }
  void operator()(TakingPart part) const { part(pc, hand_over); }
  void operator()(MusicPart part) const { part(pc, music); }
};

}  // namespace

void demo_main(pc::Pc& pc, const ProgramConstants& program) {
  pc::Machine& m = pc.machine;
  pc::Regs& cpu = m.cpu();

  // The program image: the frame's data and the player's data segment.
  const std::uint16_t frame_data = pc.dos.reserve_image(kFrameDataParagraphs);
  const std::uint16_t player_data = pc.dos.reserve_image(player::layout::kDataParagraphs);
  std::uint8_t* name = m.ram(frame_data, kModuleNameOffset);
  for (char c : program.module_name) *name++ = static_cast<std::uint8_t>(c);
  *name = 0;
  cpu.ds = frame_data;
  player::Player music(m, player_data);

  // 1. Shrink the program's own block.
  pc::dos_requests::resize(m, pc.dos.psp(), program.memory_paragraphs);

  // 2. A 2 KB stack block; everything from here on runs on it.
  const pc::Regs r = pc::dos_requests::allocate(m, kStackParagraphs);
  // The show has no answer to a missing stack; running on the error code as
  // a segment would put the stack into the interrupt vector table.
  if (r.carry()) throw pc::MachineFault("not enough memory for the 2 KB stack block");
  const std::uint16_t stack_segment = r.ax();
  cpu.ss = stack_segment;
  cpu.set_sp(kStackPointer);
  m.write16(frame_data, kStackWordOffset, stack_segment);

  // 3-4. The player changes DS in init and load: save and restore it.
  std::uint16_t saved_ds = cpu.ds;
  music.player_init(program.card_port);
  cpu.ds = saved_ds;
  saved_ds = cpu.ds;
  cpu.ds = frame_data;
  music.player_load(pc::FarPtr{kModuleNameOffset, cpu.ds});
  cpu.ds = saved_ds;

  // 5. From here the timer interrupt plays the music.
  music.player_start();
  m.trace("music start");

  // 6. The parts, back to back.
  WindowCubeResult hand_over{};
  for (const PartEntry& part : program.parts) {
    m.trace("part " + std::string(part.name) + " begin");
    std::visit(PartCall{pc, hand_over, music}, part.entry);
    m.trace("part " + std::string(part.name) + " end");
  }

  // 7. Stop the music.
  music.player_stop();
  m.trace("music stop");

  // 8. Free the stack block while still on it.
  pc::dos_requests::free(m, m.read16(frame_data, kStackWordOffset));

  // 9. Back to DOS with return code 0.
  pc::dos_requests::exit(m, 0);
  throw pc::MachineFault("DOS did not end the program on function 4Ch");
}

}  // namespace demo_frame
