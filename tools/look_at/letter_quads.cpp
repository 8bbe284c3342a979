// Runs the letter quads with our "GFX.DAT" and
// writes PNG stills of the displayed frames asked for (counted from the
// part's start): look_at_letter_quads DIR FRAME...
#include "parts/showtwo/letter_quads/letter_quads.h"
#include "tests/parts/showtwo/letter_quads/picture_folder.h"
#include "tools/look_at/part_stills.h"

int main(int argc, char** argv) {
  const auto wanted = part_test::StillsWanted::from_command_line(argc, argv);
  if (!wanted) return 2;
  letter_quads_test::PictureFolderPc pc;
  part_test::run_with_stills(*pc.pc, *wanted, "quads", run_letter_quads);
  return 0;
}
