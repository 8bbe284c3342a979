/*
 * Checks the dos_requests wrappers in two ways. The table test runs each wrapper on a machine
 * without DOS, records the registers at the moment of the interrupt and compares them with the
 * caller's registers plus the few changes that request should make. The fixture test then runs the
 * wrappers against the emulated DOS, taking a file through open, seek, read and close into an
 * allocated block, and checks the answers.
 */
#include <functional>
#include <string>
#include <vector>

#include "platform/dos/dos_requests.h"
#include "tests/platform/dos/dos_fixture.h"

namespace pc::testing {
namespace {

namespace dos = dos_requests;

// A request's registers as int 21h sees them, on a machine without DOS (the
// vector is the BIOS's bare IRET, so they also come back unchanged).
struct Case {
  const char* name;
  // Calls one wrapper with the given starting registers and returns what came back.
  std::function<Regs(Machine&, Regs)> make;
  std::function<void(Regs&)> expect;  // what the request changes in the caller's registers
};

TEST(DosRequests, EachSetsTheRegistersDosReadsAndKeepsTheRest) {
  Regs base;
  // The upper halves are nonzero so that a wrapper which overwrote a full 32-bit register would be
  // noticed. For print, only AH changes: 1234ABCDh becomes 123409CDh.
  base.eax = 0x1234ABCD;
  base.ebx = 0x11112222;
  base.ecx = 0x33334444;
  base.edx = 0x55556666;
  base.esi = 0x77778888;
  base.edi = 0x9999AAAA;
  base.ebp = 0xBBBBCCCC;
  base.ds = 0x1111;
  base.es = 0x2222;
  // Carry starts out set so that the test can tell whether the wrapper clears it; the other flags
  // must survive.
  base.flags = Regs::kInterrupt | 0x0002 | Regs::kCarry | Regs::kZero;
  // FarPtr takes the offset first, then the segment, so print's {0012h, 3456h} arrives as DS
  // 3456h, DX 0012h. Seek splits its 32-bit position: 00012345h gives CX 1 and DX 2345h.
  const std::vector<Case> cases = {
      {"print", [](Machine& m, Regs r) { return dos::print(m, FarPtr{0x0012, 0x3456}, r); },
       [](Regs& r) { r.set_ah(0x09); r.ds = 0x3456; r.set_dx(0x0012); }},
      {"open", [](Machine& m, Regs r) { return dos::open(m, FarPtr{0x0001, 0x0910}, r); },
       [](Regs& r) { r.set_ax(0x3D00); r.ds = 0x0910; r.set_dx(0x0001); }},
      {"close", [](Machine& m, Regs r) { return dos::close(m, 5, r); },
       [](Regs& r) { r.set_ah(0x3E); r.set_bx(5); }},
      {"read", [](Machine& m, Regs r) { return dos::read(m, 6, 0xFFFF, FarPtr{0x0010, 0x5000}, r); },
       [](Regs& r) { r.set_ah(0x3F); r.set_bx(6); r.set_cx(0xFFFF); r.ds = 0x5000; r.set_dx(0x0010); }},
      {"seek", [](Machine& m, Regs r) { return dos::seek(m, 7, 0x00012345, r); },
       [](Regs& r) { r.set_ax(0x4200); r.set_bx(7); r.set_cx(0x0001); r.set_dx(0x2345); }},
      {"allocate", [](Machine& m, Regs r) { return dos::allocate(m, 0x0080, r); },
       [](Regs& r) { r.set_ah(0x48); r.set_bx(0x0080); }},
      {"free", [](Machine& m, Regs r) { return dos::free(m, 0x6C01, r); },
       [](Regs& r) { r.set_ah(0x49); r.es = 0x6C01; }},
      {"resize", [](Machine& m, Regs r) { return dos::resize(m, 0x0800, 0x6400, r); },
       [](Regs& r) { r.set_ah(0x4A); r.es = 0x0800; r.set_bx(0x6400); }},
      {"exit", [](Machine& m, Regs r) { return dos::exit(m, 3, r); }, [](Regs& r) { r.set_ax(0x4C03); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine machine;
    std::vector<Regs> seen;
    machine.on_software_interrupt([&](std::uint8_t n, const Regs& r) {
      EXPECT_EQ(n, 0x21);
      seen.push_back(r);
    });
    Regs expected = base;
    // Carry is cleared before the interrupt, so a carry found afterwards is DOS's answer and not
    // left over from the caller.
    expected.set_carry(false);
    c.expect(expected);
    const Regs answered = c.make(machine, base);
    // Exactly one interrupt per request; the assertion also guards seen[0] below.
    ASSERT_EQ(seen.size(), 1u);
    for (const Regs& r : {seen[0], answered}) {
      EXPECT_EQ(r.eax, expected.eax);
      EXPECT_EQ(r.ebx, expected.ebx);
      EXPECT_EQ(r.ecx, expected.ecx);
      EXPECT_EQ(r.edx, expected.edx);
      EXPECT_EQ(r.esi, expected.esi);
      EXPECT_EQ(r.edi, expected.edi);
      EXPECT_EQ(r.ebp, expected.ebp);
      EXPECT_EQ(r.ds, expected.ds);
      EXPECT_EQ(r.es, expected.es);
      EXPECT_EQ(r.flags, expected.flags);
    }
  }
}

// Without a register argument the wrapper starts from a default Regs, so everything the request
// does not set is zero or the default flags.
TEST(DosRequests, FreshRegistersByDefault) {
  Machine machine;
  const Regs r = dos::allocate(machine, 0x0010);
  EXPECT_EQ(r.eax, 0x4800u);
  EXPECT_EQ(r.ebx, 0x0010u);
  EXPECT_EQ(r.ecx | r.edx | r.esi | r.edi | r.ebp, 0u);
  EXPECT_EQ(r.ds | r.es, 0);
  EXPECT_EQ(r.flags, Regs{}.flags);
}

// A suite of its own, because GoogleTest does not allow TEST and TEST_F to share a suite name.
class DosRequestsAnswered : public DosTest {};

TEST_F(DosRequestsAnswered, DosAnswersInTheReturnedRegisters) {
  folder.write("data/TEN.BIN", "0123456789");
  // Here dos:: names the namespace alias and dos. the fixture's member; lookup before :: ignores
  // variables, so the two do not clash.
  ASSERT_FALSE(dos::resize(machine, dos.psp(), 0x1000).carry());  // the program gives back the rest
  const Regs block = dos::allocate(machine, 1);
  ASSERT_FALSE(block.carry());
  const std::uint16_t segment = block.ax();

  const Regs none = with_string("NONE.BIN", 0);
  const Regs missing = dos::open(machine, FarPtr{none.dx(), none.ds});
  EXPECT_TRUE(missing.carry());
  EXPECT_EQ(missing.ax(), 2);  // file not found

  const Regs name = with_string("TEN.BIN", 0);
  const Regs opened = dos::open(machine, FarPtr{name.dx(), name.ds});
  ASSERT_FALSE(opened.carry());
  const std::uint16_t handle = opened.ax();
  EXPECT_FALSE(dos::seek(machine, handle, 4).carry());
  const Regs read = dos::read(machine, handle, 16, FarPtr{0, segment});
  ASSERT_FALSE(read.carry());
  // Ten bytes less the four skipped leave six. Reading fewer than the 16 requested is not an
  // error, so carry stays clear.
  EXPECT_EQ(read.ax(), 6);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(machine.ram(segment, 0)), 6), "456789");
  EXPECT_FALSE(dos::close(machine, handle).carry());
  // The first close gave up the handle, so a second one fails.
  EXPECT_TRUE(dos::close(machine, handle).carry());
  EXPECT_FALSE(dos::free(machine, segment).carry());
  // Exit comes last because it ends the program by throwing instead of returning.
  EXPECT_THROW(dos::exit(machine, 0), ProgramExit);
}

}  // namespace
}  // namespace pc::testing
