/*
 * Hands launcher_main and its data file list to host::host_main, whose result becomes the exit
 * code.
 */
#include "host/run.h"
#include "programs/launcher/launcher.h"

int main(int argc, char** argv) {
  return host::host_main(argc, argv, "launcher", &launcher_main, launcher_data_files());
}
