/*
 * Checks DOS memory management from the program's side: requests go in as int 21h registers, and
 * the results are read back from the returned registers, from the emulated DOS's own block list
 * and from the control blocks in emulated RAM. Segments and sizes count in paragraphs of 16 bytes,
 * and a one-paragraph header sits in front of each block, hence the many + 1 terms. A program
 * starts out owning everything up to A000h, so a test has to shrink it with resize before an
 * allocation can succeed.
 */
#include "tests/platform/dos/dos_fixture.h"

namespace pc::testing {
namespace {

class Memory : public DosTest {
 protected:
  // On success AX holds the block's first segment, just past its header. On failure carry is set,
  // AX is 8 and BX holds the largest size that would have fitted.
  Regs allocate(std::uint16_t paragraphs) {
    Regs r;
    r.set_ah(0x48);
    r.set_bx(paragraphs);
    return call(r);
  }
  Regs free_block(std::uint16_t seg) {
    Regs r;
    r.set_ah(0x49);
    r.es = seg;
    return call(r);
  }
  Regs resize(std::uint16_t seg, std::uint16_t paragraphs) {
    Regs r;
    r.set_ah(0x4A);
    r.es = seg;
    r.set_bx(paragraphs);
    return call(r);
  }
  // Puts the low byte first, as x86 stores words.
  std::uint16_t word(std::uint16_t seg, std::uint16_t off) {
    return static_cast<std::uint16_t>(machine.ram(seg, off)[0] | (machine.ram(seg, off)[1] << 8));
  }
};

TEST_F(Memory, ProgramStartsWithItsPspAndTheLargestBlock) {
  const std::uint16_t psp = dos.psp();
  EXPECT_EQ(psp, 0x0800);
  Regs& cpu = machine.cpu();
  EXPECT_EQ(cpu.ds, psp);
  EXPECT_EQ(cpu.es, psp);
  // The stack segment begins right behind the 256-byte PSP (10h paragraphs), and SP 1000h gives it
  // 4 KB growing down.
  EXPECT_EQ(cpu.ss, psp + 0x10);
  EXPECT_EQ(cpu.sp(), 0x1000);

  EXPECT_EQ(machine.ram(psp, 0)[0], 0xCD);  // int 20h
  EXPECT_EQ(machine.ram(psp, 0)[1], 0x20);
  EXPECT_EQ(word(psp, 0x02), 0xA000);  // top of memory
  EXPECT_EQ(machine.ram(psp, 0x80)[0], 0);  // empty command tail
  EXPECT_EQ(machine.ram(psp, 0x81)[0], 0x0D);
  std::uint16_t env = word(psp, 0x2C);
  EXPECT_EQ(env, dos.environment());
  EXPECT_STREQ(reinterpret_cast<const char*>(machine.ram(env, 0)), "COMSPEC=C:\\COMMAND.COM");

  ASSERT_EQ(dos.allocated_blocks().size(), 2u);
  // 0800h + 9800h = A000h: the program's block reaches the top of memory, so even one more
  // paragraph is refused.
  EXPECT_EQ(dos.allocated_blocks()[1], (MemoryBlock{psp, 0x9800, psp}));
  Regs r = allocate(1);
  EXPECT_TRUE(r.carry());  // nothing is left over
  EXPECT_EQ(r.ax(), 8);
  EXPECT_EQ(r.bx(), 0);
}

TEST_F(Memory, DemoStartUpSequenceFitsWithRoomForPartBuffers) {
  const std::uint16_t psp = dos.psp();
  EXPECT_FALSE(resize(psp, 0x6400).carry());
  // With the PSP at 0800h the three blocks land at 6C01h, 6C82h and 7C83h.
  Regs stack = allocate(0x80);
  Regs patterns = allocate(0x1000);
  Regs samples = allocate(0xFA0);
  ASSERT_FALSE(stack.carry() || patterns.carry() || samples.carry());
  // Each block follows the previous one's header.
  EXPECT_EQ(stack.ax(), psp + 0x6400 + 1);
  EXPECT_EQ(patterns.ax(), stack.ax() + 0x80 + 1);
  EXPECT_EQ(samples.ax(), patterns.ax() + 0x1000 + 1);
  EXPECT_FALSE(free_block(samples.ax()).carry());
  // A part's 64 KB buffers: the first reuses the sample buffer's place (first fit).
  Regs first = allocate(0x1000);
  // The sample buffer had only FA0h paragraphs, so the first 1000h block fits in its place only
  // because the freed block merged with the free space behind it. This one then runs from 8C84h to
  // 9C84h.
  Regs second = allocate(0x1000);
  EXPECT_EQ(first.ax(), samples.ax());
  EXPECT_FALSE(second.carry());
  EXPECT_FALSE(free_block(second.ax()).carry());
  EXPECT_FALSE(free_block(first.ax()).carry());
  EXPECT_EQ(dos.allocated_blocks().size(), 4u);  // environment, program, stack, patterns

  // The memory control blocks in front of the blocks say the same.
  std::uint16_t header = static_cast<std::uint16_t>(stack.ax() - 1);
  EXPECT_EQ(machine.ram(header, 0)[0], 'M');
  EXPECT_EQ(word(header, 1), psp);
  EXPECT_EQ(word(header, 3), 0x80);
  // The free block's header is at 7C82h and its size is 237Dh: 7C82h + 1 + 237Dh = A000h, so the
  // chain ends exactly at the top.
  std::uint16_t last = static_cast<std::uint16_t>(patterns.ax() + 0x1000);
  EXPECT_EQ(machine.ram(last, 0)[0], 'Z');
  EXPECT_EQ(word(last, 1), 0);  // free
  EXPECT_EQ(last + 1 + word(last, 3), 0xA000);
}

TEST_F(Memory, FailedAllocationReportsTheLargestFreeBlock) {
  resize(dos.psp(), 0x6400);
  Regs a = allocate(0x1000);
  Regs b = allocate(0x1000);
  free_block(a.ax());  // holes: 1000h at a, the rest above b
  // b starts at 7C02h and ends at 8C02h, where the next header lies. A000h - 8C02h - 1 leaves
  // 13FDh, more than the hole at a, so BX reports 13FDh.
  const std::uint16_t above_b = static_cast<std::uint16_t>(0xA000 - (b.ax() + 0x1000) - 1);
  Regs r = allocate(0xFFFF);
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax(), 8);
  EXPECT_EQ(r.bx(), std::max<std::uint16_t>(above_b, 0x1000));
  EXPECT_FALSE(allocate(r.bx()).carry());  // exactly that much does fit
}

TEST_F(Memory, ResizeGrowsIntoFreeNeighboursOnly) {
  resize(dos.psp(), 0x1000);
  Regs a = allocate(0x100);
  Regs b = allocate(0x100);
  Regs c = allocate(0x100);
  EXPECT_FALSE(free_block(b.ax()).carry());
  // a can take b's room including b's header, no more.
  Regs too_big = resize(a.ax(), 0x100 + 0x101 + 1);
  EXPECT_TRUE(too_big.carry());
  EXPECT_EQ(too_big.ax(), 8);
  // 100h of its own, b's 100h and b's header make 201h; the request was one paragraph over.
  EXPECT_EQ(too_big.bx(), 0x201);
  EXPECT_EQ(dos.arena().find(a.ax())->paragraphs, 0x100);  // unchanged
  EXPECT_FALSE(resize(a.ax(), 0x201).carry());
  EXPECT_GT(allocate(1).ax(), c.ax());  // no hole left between a and c
  // Shrinking gives the rest back, merged with what was free after it.
  EXPECT_FALSE(resize(a.ax(), 0x10).carry());
  // Of a's 201h paragraphs 10h stay and one becomes the new header, which leaves exactly 1F0h
  // before c's header.
  Regs reuse = allocate(0x1F0);
  EXPECT_EQ(reuse.ax(), a.ax() + 0x11);
}

TEST_F(Memory, FreeingMergesNeighboursAndRefusesBadBlocks) {
  resize(dos.psp(), 0x1000);
  Regs a = allocate(0x100);
  Regs b = allocate(0x100);
  Regs c = allocate(0x100);
  free_block(a.ax());
  free_block(c.ax());
  // b goes last so that both sides are free when it is released; c has by then merged with the
  // free tail.
  free_block(b.ax());  // joins both neighbours
  EXPECT_EQ(dos.arena().chain().size(), 3u);  // environment, program, one free block
  struct Case {
    const char* what;
    std::uint16_t segment;
  };
  // Free and resize accept only the exact start segment of an allocated block; anything else gets
  // error 9.
  for (const Case& k : {Case{"already free", b.ax()}, Case{"inside a block", static_cast<std::uint16_t>(dos.psp() + 5)},
                        Case{"a header", static_cast<std::uint16_t>(dos.psp() - 1)}, Case{"video memory", 0xA000}}) {
    SCOPED_TRACE(k.what);
    Regs f = free_block(k.segment);
    EXPECT_TRUE(f.carry());
    EXPECT_EQ(f.ax(), 9);
    Regs s = resize(k.segment, 1);
    EXPECT_TRUE(s.carry());
    EXPECT_EQ(s.ax(), 9);
  }
}

TEST_F(Memory, ZeroParagraphBlocksAreRealBlocks) {
  resize(dos.psp(), 0x1000);
  Regs a = allocate(0);
  Regs b = allocate(0);
  ASSERT_FALSE(a.carry() || b.carry());
  EXPECT_EQ(b.ax(), a.ax() + 1);  // just a header each
  EXPECT_FALSE(free_block(a.ax()).carry());
}

TEST_F(Memory, ExitReleasesTheProgramsMemoryAndCarriesTheCode) {
  resize(dos.psp(), 0x1000);
  allocate(0x100);
  for (std::uint8_t code : {0, 3, 255}) {
    Regs r;
    r.set_ax(static_cast<std::uint16_t>(0x4C00 | code));
    try {
      call(r);
      ADD_FAILURE() << "4Ch returned";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code(), code);
    }
    EXPECT_TRUE(dos.allocated_blocks().empty());
    // Exit released every block, the environment included, so the next code needs a freshly
    // started program.
    dos.start_program();
  }
}

TEST_F(Memory, ReservedImageFollowsTheStackAndStaysInsideTheBlock) {
  std::uint16_t first = dos.reserve_image(2);
  std::uint16_t second = dos.reserve_image(1);
  EXPECT_EQ(first, dos.psp() + 0x110);  // above the initial stack's 4 KB
  EXPECT_EQ(second, first + 2);
  // Three paragraphs are reserved so far, up to psp + 113h. Another 100h would end at psp + 213h,
  // past the block's new end at psp + 200h.
  resize(dos.psp(), 0x200);
  EXPECT_THROW(dos.reserve_image(0x100), MachineFault);
}

TEST_F(Memory, UnknownFunctionSetsCarryAndLeavesOtherRegisters) {
  Regs r;
  r.set_ax(0x7700);
  r.set_bx(0x1234);
  r.set_cx(0x5678);
  r.ds = 0x4321;
  Regs out = call(r);
  EXPECT_TRUE(out.carry());
  // The error code replaces AX, so AX is the one register here that does not keep its input.
  EXPECT_EQ(out.ax(), 1);
  EXPECT_EQ(out.bx(), 0x1234);
  EXPECT_EQ(out.cx(), 0x5678);
  EXPECT_EQ(out.ds, 0x4321);
}

}  // namespace
}  // namespace pc::testing
