/*
 * Hands showone_main and its data file list to host::host_main and returns its result.
 */
#include "host/run.h"
#include "programs/showone/showone.h"

int main(int argc, char** argv) { return host::host_main(argc, argv, "showone", &showone_main, showone_data_files()); }
