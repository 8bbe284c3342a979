/*
 * Runs the frame's VGA primitives on a bare machine with a FakeVga and compares port writes, DAC
 * contents, planes and elapsed time with worked-out values. The primitives take a description from
 * copies, which fixes details such as ranges, direction and order for one part, so the same
 * function is tested with several of them. Where several calls share one machine, the log size
 * taken before a call lets uploads look at that call alone. The last test needs no machine and
 * checks the tables themselves for ranges and register order.
 */
#include <gtest/gtest.h>

#include <memory>

#include "frame/vga/copies.h"
#include "frame/vga/dac.h"
#include "frame/vga/modes.h"
#include "frame/vga/pages.h"
#include "frame/vga/palette.h"
#include "frame/vga/retrace.h"
#include "tests/frame/dac_uploads.h"
#include "tests/frame/fake_vga.h"

namespace {

using frame::vga::DacPalette;
using frame_test::FakeVga;
namespace copies = frame::vga::copies;

class VgaPrimitives : public ::testing::Test {
 protected:
  // The fake keeps a reference to the machine, so m is declared first: it is built before vga and
  // destroyed after it.
  pc::Machine m;
  std::unique_ptr<FakeVga> vga = std::make_unique<FakeVga>(m);

  // The DAC uploads in the log since `from`: (first colour, byte count) each.
  std::vector<std::pair<int, int>> uploads(std::size_t from = 0) const {
    frame_test::DacBlocks out;
    for (std::size_t i = from; i < vga->log.size(); ++i) frame_test::note_dac_write(vga->log[i].port, vga->log[i].value, out);
    return out;
  }
};

TEST_F(VgaPrimitives, RetraceStartCalledInsideARetraceWaitsForTheNextOne) {
  // The fake's period is 18 ms with the retrace in its last 0.5 ms, so retraces start at 17.5 ms
  // and 35.5 ms. A call at 9 ms has to return at 17.5; calls at 17.75 and at exactly 17.5 return
  // at 35.5.
  const pc::Picos p = FakeVga::kPeriod, r = FakeVga::kRetrace;
  struct Case {
    pc::Picos at;
    pc::Picos returns_after;  // the retrace start it must return at
  } cases[] = {
      {p / 2, p - r},           // during the display: the coming retrace
      {p - r / 2, 2 * p - r},   // inside a retrace: not this one, the next
      {p - r, 2 * p - r},       // at the very start of one: still the next
  };
  for (const Case& c : cases) {
    pc::Machine mm;
    auto fake = std::make_unique<FakeVga>(mm);
    mm.run_until(c.at);
    frame::vga::wait_retrace_start(mm);
    EXPECT_GE(mm.now(), c.returns_after) << c.at;
    EXPECT_LE(mm.now(), c.returns_after + 3 * pc::kPortAccessCost) << c.at;
  }
}

TEST_F(VgaPrimitives, RetraceEndReturnsWhenTheDisplayBegins) {
  // Starting in mid-display, the wait has to pass the whole retrace and not return at once on
  // finding the display on.
  m.run_until(FakeVga::kPeriod / 2);
  frame::vga::wait_retrace_end(m);
  EXPECT_GE(m.now(), FakeVga::kPeriod);
  EXPECT_LE(m.now(), FakeVga::kPeriod + 3 * pc::kPortAccessCost);
}

TEST_F(VgaPrimitives, FadeInStepsEachComponentOneUnitByTheCopysDirection) {
  using frame::vga::FadeDirection;
  // A one-way copy moves away from a target on its wrong side and does not turn back. A caller has
  // to start at or below the target for raising, and at or above it for lowering.
  struct Case {
    FadeDirection direction;
    std::uint8_t working, target, after;
  } cases[] = {
      {FadeDirection::raise_only, 10, 10, 10},  // equal: unchanged
      {FadeDirection::raise_only, 10, 30, 11},
      {FadeDirection::raise_only, 40, 30, 41},  // tests only "differs", not "below"
      {FadeDirection::lower_only, 40, 30, 39},
      {FadeDirection::lower_only, 20, 30, 19},  // tests only "differs"
      {FadeDirection::both_ways, 20, 30, 21},
      {FadeDirection::both_ways, 40, 30, 39},
      {FadeDirection::both_ways, 30, 30, 30},
  };
  for (const Case& c : cases) {
    DacPalette working, target;
    working.fill(c.working);
    target.fill(c.target);
    const frame::vga::FadeInCopy copy{.direction = c.direction, .upload = copies::kWholePalette};
    const std::size_t from = vga->log.size();
    frame::vga::fade_in_step(m, copy, working, target);
    EXPECT_EQ(working[0], c.after) << int(c.working) << "->" << int(c.target);
    EXPECT_EQ(working[767], c.after);
    // Uploaded even when nothing changed.
    ASSERT_EQ(uploads(from), (std::vector<std::pair<int, int>>{{0, 768}}));
    EXPECT_EQ(vga->dac[767], c.after);
  }
}

TEST_F(VgaPrimitives, RaiseOnlyFadeFromBlackReachesTheTargetWithinItsSteps) {
  DacPalette working{}, target;
  // The ramp holds all values from 0 to 63. One unit per step leaves a component with target 63
  // short by 63 - n after n steps, while smaller ones stop once they are equal.
  for (std::size_t i = 0; i < target.size(); ++i) target[i] = static_cast<std::uint8_t>(i % 64);
  for (int n = 1; n <= 63; ++n) {
    frame::vga::fade_in_step(m, *copies::star_twister.fade_in, working, target);
    for (std::size_t i = 0; i < target.size(); ++i) ASSERT_LE(target[i] - working[i], 63 - n) << n;
  }
  EXPECT_EQ(working, target);
  EXPECT_EQ(vga->dac, target);
}

TEST_F(VgaPrimitives, CopiesUploadTheirOwnRanges) {
  // A colour is 3 DAC bytes: 254 colours give 762, 128 give 384 and 24 give 72. The light cubes'
  // base 3 selects 200 + 3 = 203, and 6 bytes are 2 colours.
  struct Case {
    const char* name;
    frame::vga::FadeInCopy copy;
    frame::vga::FadeInArgs args;
    std::pair<int, int> upload;
  } cases[] = {
      {"texture distortion never uploads 254 and 255", *copies::texture_distortion.fade_in, {}, {0, 762}},
      {"three lights steps colours 0 to 127", *copies::three_lights.fade_in, {}, {0, 384}},
      {"three lights' light cubes go to 200 + base", *copies::three_lights.fade_in_second, {.colour_base = 3},
       {203, 6}},
      {"spiral typewriter's 24 colours", *copies::spiral_typewriter.fade_in, {}, {0, 72}},
  };
  for (const Case& c : cases) {
    DacPalette working{}, target;
    target.fill(20);
    const std::size_t from = vga->log.size();
    frame::vga::fade_in_step(m, c.copy, working, target, c.args);
    EXPECT_EQ(uploads(from), (std::vector<std::pair<int, int>>{c.upload})) << c.name;
  }
  DacPalette working{}, target{};
  std::int16_t counter = 5;
  // The step itself lowers the caller's counter through the pointer.
  frame::vga::fade_in_step(m, *copies::spiral_typewriter.fade_in, working, target, {.fade_counter = &counter});
  EXPECT_EQ(counter, 4);
  // The three lights' copy leaves colours 128 to 255 as they were.
  working.fill(50);
  target.fill(20);
  frame::vga::fade_in_step(m, *copies::three_lights.fade_in, working, target);
  EXPECT_EQ(working[383], 49);
  EXPECT_EQ(working[384], 50);
}

TEST_F(VgaPrimitives, FadeOutReachesBlackAfter63Steps) {
  DacPalette working;
  working.fill(63);
  working[4] = 0;
  // 62 steps bring 63 down to 1, so black needs the 63rd step below.
  for (int n = 0; n < 62; ++n) frame::vga::fade_out_step(m, *copies::star_twister.fade_out, working);
  EXPECT_EQ(working[0], 1);
  EXPECT_EQ(working[4], 0);  // a zero component stays zero
  frame::vga::fade_out_step(m, *copies::star_twister.fade_out, working);
  EXPECT_EQ(working, DacPalette{});
  EXPECT_EQ(vga->dac, DacPalette{});
}

TEST_F(VgaPrimitives, WindowCubeFadeOutTakesColourZeroToWhiteAndTheRestToBlack) {
  DacPalette working;
  for (std::size_t i = 0; i < working.size(); ++i) working[i] = static_cast<std::uint8_t>(i % 64);
  // Colour 0 gets a bottom, a top and a middle value, because its components rise to 63 while the
  // others fall: 0 becomes 1, 63 stays and 30 becomes 31.
  working[0] = 0;
  working[1] = 63;
  working[2] = 30;
  const std::size_t from = vga->log.size();
  frame::vga::fade_out_step(m, *copies::window_cube.fade_out, working);
  // Colour 0 straight to the DAC, then colours 1 to 255 from colour 1.
  EXPECT_EQ(uploads(from), (std::vector<std::pair<int, int>>{{0, 3}, {1, 765}}));
  EXPECT_EQ(working[0], 1);
  EXPECT_EQ(working[1], 63);
  EXPECT_EQ(working[2], 31);
  for (int n = 1; n < 63; ++n) frame::vga::fade_out_step(m, *copies::window_cube.fade_out, working);
  EXPECT_EQ(working[0], 63);
  EXPECT_EQ(working[1], 63);
  EXPECT_EQ(working[2], 63);
  for (std::size_t i = 3; i < working.size(); ++i) ASSERT_EQ(working[i], 0) << i;
}

TEST_F(VgaPrimitives, BrightenSaturatesAt63AndReachesWhiteIn8Steps) {
  DacPalette working{};
  working[0] = 60;
  working[1] = 55;
  frame::vga::brighten_step(m, working);
  EXPECT_EQ(working[0], 63);  // not 68
  EXPECT_EQ(working[1], 63);
  EXPECT_EQ(working[2], 8);
  // Steps add 8: seven reach 56 and the eighth would reach 64, which is held at 63. The limit
  // matters because DAC components have six bits, so 64 would show as 0.
  for (int n = 1; n < 8; ++n) frame::vga::brighten_step(m, working);
  DacPalette white;
  white.fill(63);
  EXPECT_EQ(working, white);
  EXPECT_EQ(vga->dac, white);
}

TEST_F(VgaPrimitives, SetDacBlockUsesTheCopysFixedValues) {
  DacPalette source;
  source.fill(7);
  std::size_t from = vga->log.size();
  // This copy ignores the arguments 40 and 768 and sends its own 24 colours from colour 0; the
  // star twister's copy below uses them, 9 bytes from colour 40.
  frame::vga::set_dac_block(m, *copies::spiral_typewriter.set_dac_block, source, 40, 768);
  EXPECT_EQ(uploads(from), (std::vector<std::pair<int, int>>{{0, 72}}));
  from = vga->log.size();
  frame::vga::set_dac_block(m, *copies::star_twister.set_dac_block, source, 40, 9);
  EXPECT_EQ(uploads(from), (std::vector<std::pair<int, int>>{{40, 9}}));
}

TEST_F(VgaPrimitives, StarTwisterFlipShowsTheOtherPagePlusScroll) {
  // The display word names the page the next flip shows. Drawing then moves to the other page:
  // 7D00h bytes are 7D0h paragraphs, so A000h + 7D0h = A7D0h. Scroll 80 moves the shown start by
  // 50h and leaves the draw segment where it was.
  frame::vga::PageWords w{.display = 0x7D00};
  const auto& copy = *copies::star_twister.flip_page;
  struct Step {
    std::uint16_t scroll, shown, draw_segment, selector;
  } steps[] = {
      {0, 0x7D00, 0xA000, 0}, {0, 0x0000, 0xA7D0, 0x07D0}, {0, 0x7D00, 0xA000, 0}, {80, 0x0050, 0xA7D0, 0x07D0},
  };
  for (const Step& s : steps) {
    w.scroll = s.scroll;
    frame::vga::flip_page(m, copy, w);
    EXPECT_EQ(vga->display_start(), s.shown);
    EXPECT_EQ(w.draw_segment, s.draw_segment);
    EXPECT_EQ(w.draw_erase_selector, s.selector);
  }
  // High byte first, each as one index/value pair.
  const std::vector<std::uint8_t> crtc = vga->writes_to(0x3D4), data = vga->writes_to(0x3D5);
  EXPECT_EQ(crtc, (std::vector<std::uint8_t>{0x0C, 0x0D, 0x0C, 0x0D, 0x0C, 0x0D, 0x0C, 0x0D}));
  EXPECT_EQ(data, (std::vector<std::uint8_t>{0x7D, 0x00, 0x00, 0x00, 0x7D, 0x00, 0x00, 0x50}));
}

TEST_F(VgaPrimitives, OtherFlipKinds) {
  frame::vga::PageWords word{};
  frame::vga::flip_page(m, *copies::maze_walk.flip_page, word);
  EXPECT_EQ(vga->display_start(), 0);
  EXPECT_EQ(word.display, 0x3C00);  // names the draw page afterwards
  frame::vga::flip_page(m, *copies::maze_walk.flip_page, word);
  EXPECT_EQ(vga->display_start(), 0x3C00);
  EXPECT_EQ(word.display, 0);

  // The spiral typewriter's ring shows its eight pages in turn, then page 0.
  frame::vga::PageWords ring{};
  // Pages are 1F40h bytes apart, and zeroed words start the ring at page 1, so page 0 comes eighth
  // and the ninth flip is back at page 1.
  std::vector<std::uint16_t> shown;
  for (int i = 0; i < 9; ++i) {
    frame::vga::flip_page(m, *copies::spiral_typewriter.flip_page, ring);
    shown.push_back(vga->display_start());
  }
  EXPECT_EQ(shown, (std::vector<std::uint16_t>{0x1F40, 0x3E80, 0x5DC0, 0x7D00, 0x9C40, 0xBB80, 0xDAC0, 0x0000,
                                               0x1F40}));
  EXPECT_EQ(ring.ring[0].paragraph, 0x1F4);
  EXPECT_EQ(ring.ring[0].list, 0x1F40);
}

TEST_F(VgaPrimitives, TweakedModeWritesTheSequenceInOrderAndClearsItsLength) {
  // Bit 7 of CRTC register 11h locks registers 00h to 07h. Only that bit may be cleared, so 8Eh
  // has to turn into the 0Eh expected below.
  vga->crtc[0x11] = 0x8E;  // protected, as mode 13h leaves it
  // Marks the last byte to be cleared and the first to be kept: C800h is 51,200.
  vga->planes[0][0xC7FF] = 5;
  vga->planes[0][0xC800] = 5;
  frame::vga::set_tweaked_mode(m, *copies::star_twister.set_tweaked_mode);
  std::vector<std::pair<std::uint16_t, std::uint8_t>> writes;
  for (const auto& w : vga->log) writes.emplace_back(w.port, w.value);
  // The sequencer is held in reset while 3C2h, which selects the clock, is written. 11h is
  // unlocked before 06h and 07h are set, and FEh locks them again afterwards. The map mask comes
  // last and opens all four planes for the clear.
  const std::vector<std::pair<std::uint16_t, std::uint8_t>> expected = {
      {0x3C4, 0x04}, {0x3C5, 0x06}, {0x3C4, 0x00}, {0x3C5, 0x01}, {0x3C2, 0xE3}, {0x3C4, 0x00}, {0x3C5, 0x03},
      {0x3D4, 0x11}, {0x3D5, 0x0E},  // protection cleared, other bits kept
      {0x3D4, 0x06}, {0x3D5, 0x40}, {0x3D4, 0x07}, {0x3D5, 0x3E}, {0x3D4, 0x09}, {0x3D5, 0x42},
      {0x3D4, 0x10}, {0x3D5, 0xFF}, {0x3D4, 0x11}, {0x3D5, 0xFE}, {0x3D4, 0x12}, {0x3D5, 0xFF},
      {0x3D4, 0x14}, {0x3D5, 0x00}, {0x3D4, 0x15}, {0x3D5, 0xE7}, {0x3D4, 0x16}, {0x3D5, 0x31},
      {0x3D4, 0x17}, {0x3D5, 0xE3}, {0x3C4, 0x02}, {0x3C5, 0x0F},
  };
  EXPECT_EQ(writes, expected);
  EXPECT_EQ(vga->planes[0][0xC7FF], 0);  // 3200h dwords: 51,200 bytes of every plane
  EXPECT_EQ(vga->planes[0][0xC800], 5);
}

TEST_F(VgaPrimitives, WindowCubeTweakSetsTheBiosModeItselfClearsEverythingAndSetsTheOffset) {
  std::vector<std::uint16_t> ints;
  m.on_software_interrupt([&](std::uint8_t n, const pc::Regs& r) { ints.push_back(static_cast<std::uint16_t>(n << 8 | r.al())); });
  // This byte keeps its 9 if the clear stops short of 64 KB or misses plane 3.
  vga->planes[3][0xFFFF] = 9;
  frame::vga::set_tweaked_mode(m, *copies::window_cube.set_tweaked_mode);
  EXPECT_EQ(ints, (std::vector<std::uint16_t>{0x1013}));
  EXPECT_EQ(vga->planes[3][0xFFFF], 0);
  EXPECT_EQ(vga->crtc[0x13], 0x20);
  const auto crtc_indices = vga->writes_to(0x3D4);
  EXPECT_EQ(crtc_indices.back(), 0x13);
}

TEST_F(VgaPrimitives, BoxFillAndPageClearCoverTheirAreasOnly) {
  // Wobble cube: pixels 48 to 271 of rows 32 to 207, 8 pixels of colour 2 then 8 of colour 1.
  frame::vga::fill_draw_box(m, *copies::wobble_cube.fill_draw_box, 0xA000, 0x5140);
  // Rows are 80 bytes apart, 320 pixels in four planes. The box is 224 pixels wide, 14 pairs of
  // stripes, so it ends at 271 in colour 1.
  const std::uint32_t page = 0x5140;
  EXPECT_EQ(vga->pixel(page + 80 * 32, 47), 0);
  EXPECT_EQ(vga->pixel(page + 80 * 32, 48), 2);
  EXPECT_EQ(vga->pixel(page + 80 * 32, 56), 1);
  EXPECT_EQ(vga->pixel(page + 80 * 207, 271), 1);
  EXPECT_EQ(vga->pixel(page + 80 * 207, 272), 0);
  EXPECT_EQ(vga->pixel(page + 80 * 208, 48), 0);
  EXPECT_EQ(vga->pixel(page + 80 * 31, 48), 0);

  // Maze walk: 3C00h bytes of the draw page.
  for (auto& p : vga->planes) p.fill(4);
  // Segment A3C0h is 3C0h paragraphs into the window, offset 3C00h; 3C00h bytes from there end at
  // 77FFh. The bytes on both sides keep their 4.
  frame::vga::clear_draw_page(m, *copies::maze_walk.clear_draw_page, 0xA3C0, 0);
  EXPECT_EQ(vga->planes[2][0x3BFF], 4);
  EXPECT_EQ(vga->planes[2][0x3C00], 0);
  EXPECT_EQ(vga->planes[2][0x77FF], 0);
  EXPECT_EQ(vga->planes[2][0x7800], 4);
}

TEST(VgaUnchainedSpan, EachCopyStoresTheEndsAndWholeBytesItsOwnWay) {
  using Copy = frame::vga::UnchainedSpanCopy;
  const Copy& triangle = copies::triangle_span;
  const Copy& line = copies::window_cube_line;
  const Copy& face = copies::three_lights_face;
  // Four neighbouring pixels share an address, one in each plane, and the map mask picks among
  // them. For 1 to 40 the left byte holds pixels 1 to 3, mask 0Eh; bytes 1 to 9 are whole; pixel
  // 40 is in byte 10, mask 01h. That makes 1 + 9 + 1 = 11 stores, or 5 for the face copy, which
  // writes the nine as 4 + 4 + 1.
  struct Case {
    const char* name;
    const Copy& copy;
    std::uint16_t row_start;
    int left, right;
    std::vector<std::uint8_t> masks;  // the map mask writes in order
    int stores;                       // video-memory accesses (a doubleword is one)
  } cases[] = {
      {"one byte", triangle, 0, 5, 6, {0x06}, 1},
      {"one byte", face, 0, 5, 6, {0x06}, 1},
      {"full ends, nothing between", triangle, 0, 4, 11, {0x0F, 0x0F, 0x0F}, 2},
      {"full ends, nothing between", line, 0, 4, 11, {0x0F, 0x0F}, 2},
      {"full ends, nothing between", face, 0, 4, 11, {0x0F, 0x0F}, 2},
      {"part ends, nothing between", triangle, 0, 3, 4, {0x08, 0x0F, 0x01}, 2},
      {"part ends, nothing between", line, 0, 3, 4, {0x08, 0x01}, 2},
      {"part ends, nothing between", face, 0, 3, 4, {0x08, 0x0F, 0x01}, 2},
      {"nine whole bytes", triangle, 0, 1, 40, {0x0E, 0x0F, 0x01}, 11},
      {"nine whole bytes", line, 0, 1, 40, {0x0E, 0x0F, 0x01}, 11},
      {"nine whole bytes", face, 0, 1, 40, {0x0E, 0x0F, 0x01}, 5},   // two doublewords and a byte between
      {"full left end and nine", face, 0, 0, 40, {0x0F, 0x01}, 5},    // two doublewords and two bytes
      {"a later row", face, 0x3C40, 2, 33, {0x0C, 0x0F, 0x03}, 6},  // a doubleword and three bytes between
  };
  constexpr std::uint8_t kColour = 0x2A;
  for (const Case& c : cases) {
    pc::Machine m;
    FakeVga vga(m);
    const pc::Picos from = m.now();
    frame::vga::fill_unchained_span(m, c.copy, 0xA000, c.row_start, c.left, c.right, kColour);
    const std::string what = std::string(c.name) + " " + std::to_string(c.left) + ".." + std::to_string(c.right);
    EXPECT_EQ(vga.writes_to(0x3C5), c.masks) << what;
    // The sum allows one port access per mask, so a copy that selected the map mask register with
    // a separate access would fail.
    EXPECT_EQ(m.now() - from, c.masks.size() * pc::kPortAccessCost + c.stores * pc::kVideoMemoryCost) << what;
    // Four pixels on either side reach into the neighbouring bytes, where a wrong mask or a store
    // too many would show; x below 0 lies before the row.
    for (int x = c.left - 4; x <= c.right + 4; ++x) {
      if (x < 0) continue;
      const bool inside = x >= c.left && x <= c.right;
      ASSERT_EQ(vga.pixel(c.row_start, x), inside ? kColour : 0) << what << " pixel " << x;
    }
  }
}

TEST_F(VgaPrimitives, OverscanWritesIndex31ThenTheColour) {
  frame::vga::set_overscan_colour(m, *copies::three_lights.set_overscan_colour);
  // 31h is attribute register 11h, the overscan colour, with bit 5 set, which keeps the display
  // on.
  EXPECT_EQ(vga->writes_to(0x3C0), (std::vector<std::uint8_t>{0x31, 0x5E}));
  EXPECT_TRUE(vga->log.back().interrupts_enabled);
  // The spiral typewriter's copy keeps interrupts off across its accesses and restores them.
  frame::vga::set_overscan_colour(m, *copies::spiral_typewriter.set_overscan_colour);
  EXPECT_FALSE(vga->log.back().interrupts_enabled);
  // Index and value go through the same port in turn, so an interrupt handler that used it in
  // between would upset the pairing.
  EXPECT_FALSE(vga->log[vga->log.size() - 2].interrupts_enabled);
  EXPECT_TRUE(m.interrupt_flag());
  EXPECT_EQ(vga->writes_to(0x3C0), (std::vector<std::uint8_t>{0x31, 0x5E, 0x31, 0x09}));
}

TEST(VgaCopies, EveryCopyStaysInsideItsTables) {
  for (const frame::vga::PartCopies* c : copies::all) {
    for (const auto& f : {c->fade_in, c->fade_in_second}) {
      if (!f) continue;
      EXPECT_LE(f->first_byte + f->bytes, 768) << c->part;
      EXPECT_LE(f->upload.source_byte + f->upload.bytes, 768) << c->part;
      // A count not divisible by 3 would leave the DAC waiting in the middle of a colour.
      EXPECT_EQ(f->upload.bytes % 3, 0) << c->part;
    }
    if (c->fade_out) {
      EXPECT_LE(c->fade_out->first_byte + c->fade_out->bytes, 768) << c->part;
      EXPECT_EQ(c->fade_out->upload.bytes % 3, 0) << c->part;
    }
    if (c->set_tweaked_mode) {
      // Registers 00h to 07h come before the pair that protects them again.
      bool protected_again = false;
      for (const auto& p : c->set_tweaked_mode->crtc) {
        if (p.index <= 7) {
          EXPECT_FALSE(protected_again) << c->part;
        }
        // Bit 7 of 11h locks 00h to 07h, and the card then ignores writes to them. A table with
        // 06h after 11h = FEh fails here.
        if (p.index == 0x11) protected_again = (p.value & 0x80) != 0;
      }
    }
  }
}

}  // namespace
