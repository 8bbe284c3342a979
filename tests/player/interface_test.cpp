// The entries: start and stop sequences of vectors, timer and card; the
// master volume calls and interrupt F0h; the register conventions; playing
// with no module.
#include <gtest/gtest.h>

#include "tests/player/rig.h"

namespace player_test {
namespace {

// Sits in front of the timer and the interrupt controller and records what
// reaches them, and whether interrupts were enabled at the time.
class PortTap : public pc::IoDevice {
 public:
  // One write as it reached the tap; the defaulted equality lets a test compare whole logs, so
  // order, port, value and interrupt state must match together.
  struct Access {
    std::uint16_t port;
    std::uint8_t value;
    bool interrupts_enabled;
    friend bool operator==(const Access&, const Access&) = default;
  };
  explicit PortTap(pc::Machine& m) : m_(m) {
    for (std::uint16_t port : {0x20, 0x21, 0x40, 0x41, 0x42, 0x43}) {
      // The old owner must be looked up before the claim. After it the bus would return the tap
      // itself, and forwarding would recurse without end.
      behind_[port] = m.bus().device_at(port);
      m.bus().claim(port, this);
    }
  }
  // Reads pass through unlogged, so the log holds writes alone.
  std::uint8_t in8(std::uint16_t port) override { return behind_[port]->in8(port); }
  void out8(std::uint16_t port, std::uint8_t value) override {
    // Logged before forwarding, so the interrupt flag is the one in force when the write was
    // issued.
    log.push_back(Access{port, value, m_.interrupt_flag()});
    behind_[port]->out8(port, value);
  }
  std::vector<Access> log;

 private:
  pc::Machine& m_;
  std::map<std::uint16_t, pc::IoDevice*> behind_;
};

// Reads the BIOS tick count, a little-endian dword at 0040:006C. The top byte is widened to
// unsigned first because shifting it as an int could reach the sign bit.
std::uint32_t bios_ticks(pc::Machine& m) {
  const std::uint8_t* p = m.ram(0x40, 0x6C);
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}

TEST(Interface, StartHooksTheVectorsThenProgramsTheTimerFourTimes) {
  Rig rig;
  // The tap is in place before the load and is not cleared until after the first comparison, so a
  // timer or controller write made by the load would fail the test too.
  PortTap tap(rig.machine);
  rig.load(simple_module({}));
  pc::FarPtr bios_timer = rig.machine.vector(0x08), old_f0 = rig.machine.vector(0xF0);
  rig.card.clear();
  rig.start();
  EXPECT_EQ(rig.machine.vector(0x08), rig.player.timer_handler());
  EXPECT_EQ(rig.machine.vector(0xF0), rig.player.volume_handler());
  std::vector<PortTap::Access> expected;
  // Mode byte, then divisor low and high: 0x2E97 is 11927, which divides the PIT's 1193182 Hz to
  // about 100 interrupts a second. The whole sequence is expected four times with interrupts
  // enabled.
  for (int i = 0; i < 4; ++i)
    for (auto [port, value] : {std::pair<std::uint16_t, std::uint8_t>{0x43, 0x34}, {0x40, 0x97}, {0x40, 0x2E}})
      expected.push_back({port, value, true});
  EXPECT_EQ(tap.log, expected);
  EXPECT_EQ(rig.machine.pit().divisor(), 11927u);
  ASSERT_EQ(rig.card.ports.size(), 1u);  // then line output on
  EXPECT_EQ(rig.card.ports[0].port, 0x220);
  EXPECT_EQ(rig.card.ports[0].value, 1);
  // Row 64 lies past a pattern's last row, 63, so the first row tick has to fetch order entry 0
  // before it reads a row.
  EXPECT_EQ(rig.player.song().current_row, 64);
  EXPECT_EQ(rig.player.song().current_order, 0);
  EXPECT_EQ(rig.player.song().tick_accumulator, 0u);

  // While playing, every interrupt ends with its own end-of-interrupt and the
  // BIOS clock stands still.
  std::uint32_t clock = bios_ticks(rig.machine);
  tap.log.clear();
  rig.run_interrupts(100);
  EXPECT_EQ(tap.log.size(), 100u);
  // A single write per interrupt also shows that the BIOS handler is not chained to: it would send
  // a second end-of-interrupt and advance the clock.
  for (const PortTap::Access& a : tap.log) EXPECT_EQ(a, (PortTap::Access{0x20, 0x20, false}));
  EXPECT_EQ(bios_ticks(rig.machine), clock);

  tap.log.clear();
  rig.card.clear();
  rig.player.player_stop();
  // A divisor of 0 counts as 65536, the BIOS rate. Here the writes come with interrupts disabled,
  // and the flag must be on again when the stop returns.
  EXPECT_EQ(tap.log, (std::vector<PortTap::Access>{{0x43, 0x34, false}, {0x40, 0, false}, {0x40, 0, false}}));
  EXPECT_EQ(rig.machine.pit().divisor(), 65536u);
  EXPECT_EQ(rig.machine.vector(0x08), bios_timer);
  EXPECT_EQ(rig.machine.vector(0xF0), old_f0);
  EXPECT_TRUE(rig.machine.interrupt_flag());
  ASSERT_FALSE(rig.card.ports.empty());
  EXPECT_EQ(rig.card.ports[0].port, 0x220);  // line input and output off
  EXPECT_EQ(rig.card.ports[0].value, 3);
  std::vector<RegAccess> stops;
  // Voices are stopped from 13 down to 0, each with its voice control and then its volume ramp
  // control set to 3. The lists are compared whole, so an extra register write or another order
  // fails.
  for (int v = 13; v >= 0; --v) {
    stops.push_back(W(v, 0x00, 3));
    stops.push_back(W(v, 0x0D, 3));
  }
  EXPECT_EQ(rig.card.regs, stops);

  // Afterwards no player interrupt runs and the BIOS clock goes on at 18.2 Hz.
  std::uint64_t interrupts = rig.player.interrupts();
  // One second at 65536 counts per tick holds 18 whole ticks of about 55 ms. They add to the value
  // read before playing, since the clock stood still meanwhile.
  rig.machine.run_until(rig.machine.now() + pc::kPicosPerSecond);
  EXPECT_EQ(rig.player.interrupts(), interrupts);
  EXPECT_EQ(bios_ticks(rig.machine), clock + 18);
}

TEST(Interface, APlayerThatEndsWithoutStoppingPutsTheVectorsBack) {
  pc::Machine machine;
  RecordingCard card(machine);
  FakeDos dos(machine);
  pc::FarPtr bios_timer = machine.vector(0x08), old_f0 = machine.vector(0xF0);
  {
    // The inner scope destroys the player while it is still started; its destruction has to
    // restore both vectors, and the machine lives on.
    player::Player player(machine);
    player.player_init(0x220);
    player.player_start();
  }
  EXPECT_EQ(machine.vector(0x08), bios_timer);
  EXPECT_EQ(machine.vector(0xF0), old_f0);
  // A tenth of a second covers at least one timer interrupt even at the slowest divisor, so a
  // vector still pointing into the destroyed player would be entered here.
  machine.run_until(machine.now() + pc::kPicosPerSecond / 10);  // the BIOS handler takes the interrupts
}

TEST(Interface, AddMasterVolume) {
  struct Case { std::int16_t start; std::vector<std::int16_t> deltas; std::int16_t result; };
  for (const Case& c : {
           // From 32, 31 steps of -1 land exactly on 1, and 40 steps stay there: this call's floor
           // is 1, not 0.
           Case{1, {-1}, 1}, Case{32, std::vector<std::int16_t>(31, -1), 1}, Case{32, std::vector<std::int16_t>(40, -1), 1},
           Case{32, {0}, 32}, Case{32, {40}, 72},  // no upper bound: kept, the volume index stops at 64
           Case{32, {-32768}, 1}, Case{32767, {1}, 32767},  // no 16-bit wrap either way
       }) {
    Rig rig;
    // A new player starts at 32, so one delta of start - 32 gives the starting volume, for example
    // 32735 for 32767.
    for (std::int16_t d : {static_cast<std::int16_t>(c.start - 32)}) rig.player.player_add_master_volume(d);
    ASSERT_EQ(rig.player.master_volume(), c.start);
    for (std::int16_t d : c.deltas) rig.player.player_add_master_volume(d);
    EXPECT_EQ(rig.player.master_volume(), c.result) << c.start;
  }
}

TEST(Interface, VolumeControlInterrupt) {
  struct Case { std::uint8_t al, ah; std::int16_t before, after; std::uint16_t ax_after; };
  // AL is the command, AH its operand. Unlike the direct call, '-' goes down to 0, and '+' stops
  // at 64. The unlisted 'x' raises the volume like '+' and keeps AX. 's' stores AH unclamped and
  // returns it in AX: 0x2873 in, 0x0028 out.
  for (Case c : {Case{'-', 0, 0, 0, '-'}, {'-', 0, 5, 4, '-'}, {'+', 0, 64, 64, '+'}, {'x', 9, 10, 11, 0x0978},
                 Case{'s', 40, 32, 40, 40}, {'s', 200, 32, 200, 200}}) {
    Rig rig;
    rig.load(simple_module({}));
    rig.start();
    pc::Regs set;
    // The starting volume is set through the same interrupt, with 's' in AL and the value in AH.
    set.set_ax(static_cast<std::uint16_t>(('s') | (c.before << 8)));
    rig.machine.interrupt(0xF0, set);
    ASSERT_EQ(rig.player.master_volume(), c.before);
    pc::Regs r;
    r.set_ax(static_cast<std::uint16_t>(c.al | (c.ah << 8)));
    r.set_bx(0x1234);
    // Carry and the interrupt flag are set so that a handler returning altered flags shows up.
    r.flags = 0x0203;
    pc::Regs before = r;
    rig.machine.interrupt(0xF0, r);
    EXPECT_EQ(rig.player.master_volume(), c.after) << c.al;
    EXPECT_EQ(r.ax(), c.ax_after) << c.al;
    EXPECT_EQ(r.bx(), before.bx());
    EXPECT_EQ(r.flags, before.flags);
  }
}

TEST(Interface, RegisterConventions) {
  Rig rig;
  rig.dos.add_file("song.s3m", build(simple_module({})).bytes);
  rig.put_name("song.s3m");
  pc::Regs& cpu = rig.machine.cpu();
  cpu.ds = 0x1111;
  cpu.es = 0x2222;
  rig.player.player_init(0x220);
  EXPECT_EQ(cpu.ds, rig.player.data_segment());  // the caller's DS is not restored
  // DS is spoiled again so the check after the load proves that the load sets it itself, not that
  // it was left over from the init.
  cpu.ds = 0x1111;
  cpu.set_ax(1);
  cpu.set_bx(2);
  cpu.set_cx(3);
  cpu.set_dx(4);
  cpu.set_si(5);
  cpu.set_di(6);
  cpu.set_bp(7);
  pc::Regs before = cpu;
  rig.player.player_load(kNameAt);
  EXPECT_EQ(cpu.ds, rig.player.data_segment());
  // ES is merely known to change; callers must reload it after a load. The general registers come
  // back intact at full 32-bit width.
  EXPECT_NE(cpu.es, 0x2222);
  EXPECT_EQ(cpu.eax, before.eax);
  EXPECT_EQ(cpu.ebx, before.ebx);
  EXPECT_EQ(cpu.ecx, before.ecx);
  EXPECT_EQ(cpu.edx, before.edx);
  EXPECT_EQ(cpu.esi, before.esi);
  EXPECT_EQ(cpu.edi, before.edi);
  EXPECT_EQ(cpu.ebp, before.ebp);
  EXPECT_EQ(cpu.esp, before.esp);
  cpu.ds = 0x1111;
  cpu.es = 0x2222;
  rig.player.player_start();
  // Running interrupts between start and stop puts the timer handler under the same DS and ES
  // check as the three calls.
  rig.run_interrupts(10);
  rig.player.player_add_master_volume(-1);
  rig.player.player_stop();
  EXPECT_EQ(cpu.ds, 0x1111);
  EXPECT_EQ(cpu.es, 0x2222);
}

TEST(Interface, MissingModulePlaysSilence) {
  Rig rig;
  rig.put_name("nothere.s3m");
  rig.player.player_init(0x220);
  std::size_t blocks = rig.dos.blocks.size();
  rig.player.player_load(kNameAt);
  EXPECT_EQ(rig.dos.blocks.size(), blocks);  // nothing allocated
  rig.start();
  rig.card.clear();
  rig.run_interrupts(5);
  EXPECT_EQ(rig.player.rows_read(), 0u);
  std::vector<RegAccess> one;
  // With no rows to read, an interrupt still refreshes eight voices: frequency 0 written twice,
  // then one fixed volume. Five interrupts must repeat these 24 writes exactly.
  for (int v = 0; v < 8; ++v) {
    one.push_back(W(v, 0x01, 0));
    one.push_back(W(v, 0x01, 0));
    one.push_back(W(v, 0x09, 0x0E00));
  }
  std::vector<RegAccess> five;
  for (int i = 0; i < 5; ++i) five.insert(five.end(), one.begin(), one.end());
  EXPECT_EQ(rig.card.regs, five);
  rig.player.player_stop();
}

TEST(Interface, RowEffectsOnSongAndMaster) {
  struct Case {
    const char* what;
    Row row;
    std::uint16_t speed;
    // The part of a tick added per interrupt, in 65536ths. Tempo 125 means 50 ticks a second, half
    // the interrupt rate, hence 32768; tempo 0x96 (150) gives 39321.6, cut to 39321.
    std::uint32_t tick_step;
    std::int16_t master;
    std::uint16_t order_after;
  };
  // Each row follows a row with S07 on the same channel (last_param 7), so a
  // zero parameter would find 7 if the routine ran.
  for (const Case& c : {
           Case{"A00", {at(0).fx('A', 0)}, 6, 32768, 32, 1},
           Case{"B00", {at(0).fx('B', 0)}, 6, 32768, 32, 1},
           Case{"T00", {at(0).fx('T', 0)}, 6, 32768, 32, 1},
           Case{"V00", {at(0).fx('V', 0)}, 6, 32768, 32, 1},
           Case{"O00", {at(0).fx('O', 0)}, 6, 32768, 32, 1},
           Case{"A04", {at(0).fx('A', 4)}, 4, 32768, 32, 1},
           Case{"T96h", {at(0).fx('T', 0x96)}, 6, 39321, 32, 1},
           Case{"T1Fh is below 32", {at(0).fx('T', 0x1F)}, 6, 32768, 32, 1},
           Case{"V30h", {at(0).fx('V', 0x30)}, 6, 32768, 0x30, 1},
           Case{"V50h above 64 is kept", {at(0).fx('V', 0x50)}, 6, 32768, 0x50, 1},
           Case{"B02", {at(0).fx('B', 2)}, 6, 32768, 32, 2},
           Case{"B on channel 12", {at(12).fx('B', 2)}, 6, 32768, 32, 2},
       }) {
    ModuleSpec desc = simple_module({{at(0).fx('S', 0x07)}, c.row});
    // Four playable entries leave one after the jump target, so the order can still move on to 3
    // once entry 2 is fetched.
    desc.orders = {0, 0, 0, 0, 0xFF, 0xFF};
    Rig rig;
    rig.load(desc);
    rig.start();
    // At speed 6 these are the six ticks of the S07 row and the six of the row under test.
    rig.run_ticks(12);
    EXPECT_EQ(rig.player.song().song_speed, c.speed) << c.what;
    EXPECT_EQ(rig.player.song().tick_step, c.tick_step) << c.what;
    EXPECT_EQ(rig.player.master_volume(), c.master) << c.what;
    // The order index names the entry to fetch next, so it is already 1 while entry 0 plays; B02
    // replaces it with 2.
    EXPECT_EQ(rig.player.song().current_order, c.order_after) << c.what;
    EXPECT_EQ(rig.ch(0).sample_offset, 0) << c.what;
    if (c.order_after == 1) continue;
    // A jump: the rest of the row applies, and the next row read is row 0 of the entry.
    EXPECT_EQ(rig.player.song().current_row, 65) << c.what;
    rig.run_ticks(6);
    EXPECT_EQ(rig.player.song().current_order, c.order_after + 1) << c.what;
    EXPECT_EQ(rig.player.song().current_row, 1) << c.what;
  }
}

TEST(Interface, SpecialEffectsOnOneChannelLeaveTheOthersTheirTickRoutines) {
  for (std::uint8_t s : {0x11, 0x21, 0xC1, 0xD1}) {
    Row row = {note(2, C4, 1).fx('S', s)};
    // These channels come after the one with the special effect, so they would miss their slides
    // if its routine ended the channel loop rather than its own turn.
    for (int c = 3; c < 8; ++c) row.push_back(note(c, C4, 1).vol(40).fx('D', 0x01));
    Rig rig;
    rig.load(simple_module({row}));
    rig.start();
    rig.run_ticks(11);  // row 0 and its five other ticks
    // D01 takes 1 off on the five ticks after the row tick: 40 - 5 = 35. A channel that was passed
    // over would still be at 40.
    for (int c = 3; c < 8; ++c) EXPECT_EQ(rig.ch(c).volume, 35) << std::hex << int{s} << " channel " << c;
  }
}

}  // namespace
}  // namespace player_test
