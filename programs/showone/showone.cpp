/*
 * Describes a demo program as constant data and passes it to the shared demo_main. The part table
 * fixes the calling order, and the constants point at that table, so adding or reordering parts
 * happens there. A separate list names the data files for the host.
 */
#include "programs/showone/showone.h"

#include "frame/demo/demo_main.h"
#include "parts/showone/maze_walk/maze_walk.h"
#include "parts/showone/star_twister/star_twister.h"
#include "parts/showone/three_lights/three_lights.h"
#include "parts/showone/window_cube/window_cube.h"

namespace {

// The parts in calling order.
constexpr demo_frame::PartEntry kParts[] = {
    {"run_star_twister", &run_star_twister},
    {"run_window_cube", &run_window_cube},
    {"run_three_lights", &run_three_lights},
    {"run_maze_walk", &run_maze_walk},
};

constexpr demo_frame::ProgramConstants kShowOne{
    .memory_paragraphs = 0x6400,  // 409,600 bytes
    .module_name = "jx_torvi.s3m",
    .card_port = 0x220,
    .parts = kParts,
};

// The names the program and its parts open.
constexpr std::string_view kDataFiles[] = {kShowOne.module_name, window_cube::kFilePictureName,
                                           maze_walk::kTextureFile};

}  // namespace

void showone_main(pc::Pc& pc) { demo_frame::demo_main(pc, kShowOne); }
// The span views a static array, so it stays valid after the return.
std::span<const std::string_view> showone_data_files() { return kDataFiles; }
