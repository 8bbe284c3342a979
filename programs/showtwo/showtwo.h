#pragma once
#include <span>
#include <string_view>

#include "platform/pc/pc.h"

// showtwo's entry: demo_main with its constants and its five parts.
void showtwo_main(pc::Pc& pc);
// The files it reads from the data folder, by the names it opens them with.
std::span<const std::string_view> showtwo_data_files();
