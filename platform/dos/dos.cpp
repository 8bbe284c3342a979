#include "platform/dos/dos.h"

namespace pc {

Dos::Dos(Machine& machine, std::filesystem::path current_directory)
    : machine_(machine), directory_(std::move(current_directory)) {
  FarPtr entry = machine_.register_handler("dos", [this](Regs& r) { dispatch(r); });
  machine_.set_vector(0x21, entry);
}

void Dos::start_program() {}

void Dos::dispatch(Regs& r) {
  if (r.ah() == 0x4C) throw ProgramExit(r.al());
}

}  // namespace pc
