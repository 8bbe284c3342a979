// Runs the pillar field on a PC in mode 13h and
// writes PNG stills of the displayed frames asked for (counted from the
// part's start): look_at_pillar_field DIR FRAME...
#include "parts/showtwo/pillar_field/pillar_field.h"
#include "tests/parts/showtwo/pillar_field/mode_13h_pc.h"
#include "tools/look_at/part_stills.h"

int main(int argc, char** argv) {
  const auto wanted = part_test::StillsWanted::from_command_line(argc, argv);
  if (!wanted) return 2;
  pillar_field_test::Mode13hPc pc;
  part_test::run_with_stills(*pc.pc, *wanted, "pillar", run_pillar_field);
  return 0;
}
