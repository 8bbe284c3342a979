// main() of one of the three executables; CMake names the program, its entry,
// the list of the files it reads and the header that declares both.
#include "host/run.h"
#include HOST_PROGRAM_HEADER

int main(int argc, char** argv) {
  return host::host_main(argc, argv, HOST_PROGRAM_NAME, &HOST_PROGRAM_ENTRY, HOST_PROGRAM_DATA_FILES());
}
