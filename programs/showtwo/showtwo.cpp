/*
 * Sets up a demo program of five parts as compile-time data and runs it through the shared
 * demo_main. The constants carry memory size, module name, card port and the ordered part table.
 * The file list takes the module name from those same constants, so a renamed module needs one
 * edit.
 */
#include "programs/showtwo/showtwo.h"

#include "frame/demo/demo_main.h"
#include "parts/showtwo/letter_quads/letter_quads.h"
#include "parts/showtwo/pillar_field/pillar_field.h"
#include "parts/showtwo/spiral_typewriter/spiral_typewriter.h"
#include "parts/showtwo/texture_distortion/texture_distortion.h"
#include "parts/showtwo/wobble_cube/wobble_cube.h"

namespace {

// The parts in calling order.
constexpr demo_frame::PartEntry kParts[] = {
    {"run_spiral_typewriter", &run_spiral_typewriter},
    {"run_letter_quads", &run_letter_quads},
    {"run_texture_distortion", &run_texture_distortion},
    {"run_pillar_field", &run_pillar_field},
    {"run_wobble_cube", &run_wobble_cube},
};

constexpr demo_frame::ProgramConstants kShowTwo{
    .memory_paragraphs = 0x3E80,  // 256,000 bytes
    .module_name = "vek2.s3m",
    .card_port = 0x220,
    .parts = kParts,
};

// The names the program and its parts open.
constexpr std::string_view kDataFiles[] = {kShowTwo.module_name, letter_quads::kPictureFile,
                                           texture_distortion::kTextureFile};

}  // namespace

void showtwo_main(pc::Pc& pc) { demo_frame::demo_main(pc, kShowTwo); }
// A part that opens another file needs its name in kDataFiles, since this list is built by hand.
std::span<const std::string_view> showtwo_data_files() { return kDataFiles; }
