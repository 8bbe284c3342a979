/*
 * Hands showtwo_main and its data file list to host::host_main and returns its result.
 */
#include "host/run.h"
#include "programs/showtwo/showtwo.h"

int main(int argc, char** argv) { return host::host_main(argc, argv, "showtwo", &showtwo_main, showtwo_data_files()); }
