#pragma once
#include <span>
#include <string_view>

#include "platform/pc/pc.h"

// showone's entry: demo_main with its constants and its four parts.
void showone_main(pc::Pc& pc);
// The files it reads from the data folder, by the names it opens them with.
std::span<const std::string_view> showone_data_files();
