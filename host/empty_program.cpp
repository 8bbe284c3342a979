#include "host/empty_program.h"

namespace host {

void empty_program_main(pc::Pc& pc) {
  pc::Regs& r = pc.machine.cpu();
  r.set_ax(0x0013);  // video BIOS: set mode 13h
  pc.machine.interrupt(0x10);
  r.set_ax(0x4C00);  // DOS: end with return code 0
  pc.machine.interrupt(0x21);
}

}  // namespace host
