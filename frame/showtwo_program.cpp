#include "frame/demo/demo_main.h"
#include "frame/programs.h"

namespace {

constexpr demo_frame::ProgramConstants kShowTwo{
    .memory_paragraphs = 0x3E80,  // 256,000 bytes
    .module_name = "vek2.s3m",
    .card_port = 0x220,
    .parts = {},  // the parts join the list as they are built
};

}  // namespace

void showtwo_main(pc::Pc& pc) { demo_frame::demo_main(pc, kShowTwo); }
