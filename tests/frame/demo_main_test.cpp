#include <gtest/gtest.h>

#include "frame/demo/demo_main.h"
#include "platform/dos/dos_requests.h"
#include "tests/frame/dos_log.h"
#include "tests/frame/temp_folder.h"

namespace {

using demo_frame::PartEntry;
using demo_frame::WindowCubeResult;

// The parts below record what they were called with.
std::vector<std::string> calls;
std::vector<std::uint16_t> stack_at_call;
WindowCubeResult received{};

void part_a(pc::Pc& pc) {
  calls.push_back("a");
  stack_at_call.push_back(pc.machine.cpu().ss);
  // A part owns the DOS blocks it allocates and frees them before it returns.
  pc::dos_requests::free(pc.machine, pc::dos_requests::allocate(pc.machine, 0x100).ax());
}
WindowCubeResult part_giving(pc::Pc& pc) {
  calls.push_back("giving");
  stack_at_call.push_back(pc.machine.cpu().ss);
  return WindowCubeResult{{12, 345, 1000}, 0x3C00};
}
void part_taking(pc::Pc& pc, const WindowCubeResult& r) {
  calls.push_back("taking");
  stack_at_call.push_back(pc.machine.cpu().ss);
  received = r;
}
void part_last(pc::Pc& pc) {
  calls.push_back("last");
  stack_at_call.push_back(pc.machine.cpu().ss);
  pc.machine.cpu().ds = 0x1234;  // a part may leave any register changed
}

constexpr PartEntry kParts[] = {
    {"run_a", &part_a}, {"run_giving", &part_giving}, {"run_taking", &part_taking}, {"run_last", &part_last}};

void test_program(pc::Pc& pc) {
  demo_frame::demo_main(pc, {.memory_paragraphs = 0x6400, .module_name = "nothing.s3m", .card_port = 0x220,
                             .parts = kParts});
}

class DemoMain : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    stack_at_call.clear();
    received = {};
    log = frame_test::run_program(pc, &test_program);
  }
  frame_test::TempFolder folder;  // no module file in it
  pc::Pc pc{folder.path()};
  frame_test::ProgramLog log;
};

TEST_F(DemoMain, RunsThePartsInOrderOnceEachAndHandsTheCubeResultOn) {
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "giving", "taking", "last"}));
  EXPECT_EQ(received, (WindowCubeResult{{12, 345, 1000}, 0x3C00}));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"music start", "part run_a begin", "part run_a end",
                                                   "part run_giving begin", "part run_giving end",
                                                   "part run_taking begin", "part run_taking end",
                                                   "part run_last begin", "part run_last end", "music stop"}));
  EXPECT_EQ(log.exit_code, 0);  // also without the module file
}

TEST_F(DemoMain, ResizesAllocatesTheStackFreesItAndExitsWithZero) {
  ASSERT_GE(log.dos.size(), 4u);
  EXPECT_EQ(log.dos[0].ah, 0x4A);
  EXPECT_EQ(log.dos[0].es, pc.dos.psp());
  EXPECT_EQ(log.dos[0].bx, 0x6400);
  EXPECT_EQ(log.dos[1].ah, 0x48);
  EXPECT_EQ(log.dos[1].bx, 0x80);
  // Every part runs on the stack block, with SP where the frame set it.
  const std::uint16_t stack = stack_at_call.front();
  for (std::uint16_t ss : stack_at_call) EXPECT_EQ(ss, stack);
  for (const auto& t : log.trace) {
    EXPECT_EQ(t.ss, stack) << t.line;
    EXPECT_EQ(t.sp, demo_frame::kStackPointer) << t.line;
  }
  const auto& free_call = log.dos[log.dos.size() - 2];
  EXPECT_EQ(free_call.ah, 0x49);
  EXPECT_EQ(free_call.es, stack);  // the segment stored at the allocation
  EXPECT_EQ(log.dos.back().ah, 0x4C);
  EXPECT_EQ(log.dos.back().al, 0);
  for (const pc::MemoryBlock& b : log.blocks_at_exit) EXPECT_NE(b.segment, stack);
  // The block sizes DOS saw: the stack block is 80h paragraphs.
  const int begin = log.find("part run_a begin");
  ASSERT_GE(begin, 0);
  bool found = false;
  for (const pc::MemoryBlock& b : log.trace[static_cast<std::size_t>(begin)].blocks)
    if (b.segment == stack) found = b.paragraphs == 0x80;
  EXPECT_TRUE(found);
}

TEST_F(DemoMain, CallsNothingBetweenThePartsAndRestoresNothingAfterThem) {
  for (std::size_t i = 0; i + 1 < log.trace.size(); ++i) {
    const std::string& line = log.trace[i].line;
    if (line.ends_with(" end")) {
      EXPECT_EQ(log.trace[i + 1].software_interrupts, log.trace[i].software_interrupts) << line;
    }
  }
  // No mode set back to text at any point: the screen stays as the last part left it.
  EXPECT_EQ(std::count(log.interrupts.begin(), log.interrupts.end(), 0x10), 0);
}

TEST(DemoMainWithoutMemory, EndsWithAFaultWhenTheStackBlockCannotBeHad) {
  // A block size beyond the arena: the resize fails, the program keeps all
  // memory, and the stack block cannot be allocated.
  static constexpr PartEntry parts[] = {{"run_a", &part_a}};
  frame_test::TempFolder folder;
  pc::Pc pc(folder.path());
  pc.dos.start_program();
  calls.clear();
  EXPECT_THROW(demo_frame::demo_main(pc, {.memory_paragraphs = 0xFFFF, .module_name = "x.s3m", .parts = parts}),
               pc::MachineFault);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
