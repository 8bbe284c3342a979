#pragma once
#include <span>
#include <string_view>

#include "platform/pc/pc.h"

// The entries of the two demo programs.
void showone_main(pc::Pc& pc);
void showtwo_main(pc::Pc& pc);
// The files each of them reads from the data folder, by the names it opens
// them with.
std::span<const std::string_view> showone_data_files();
std::span<const std::string_view> showtwo_data_files();
