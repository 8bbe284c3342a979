/*
 * Constant tables that turn the differences between the parts' VGA code into data, so that one
 * routine per primitive can serve them all. A part picks its PartCopies entry and hands a member,
 * such as fade_in, to the matching routine, here fade_in_step, which branches on the fields and
 * takes its byte ranges from them. Nothing here touches the card or holds changing state. The
 * numbers within an entry depend on each other: row stride, page size, clear count and upload
 * range have to be changed together.
 */
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "frame/vga/dac.h"
#include "frame/vga/modes.h"
#include "frame/vga/pages.h"
#include "frame/vga/unchained_span.h"

// Every part's copy of the VGA primitives, as data: each part takes its own
// copies from here and calls the one routine of each primitive with them.
namespace frame::vga {

// Names the form of the wait as well as the edge waited for, since a wait split in two halves puts
// the frame's work between them.
enum class RetraceWaitCopy : std::uint8_t {
  none,
  start,              // wait_retrace_start as a routine
  start_written_out,  // the same wait written inline at the top of every frame
  start_split,        // the two halves apart: set at a frame's top, clear at its end
  end,                // wait_retrace_end
};

// An empty optional means the part has no copy of that primitive, so test it before dereferencing.
// Designated initialisers must follow the declaration order, which makes the position of a new
// field matter to every entry below.
struct PartCopies {
  std::string_view part{};
  RetraceWaitCopy wait = RetraceWaitCopy::none;
  std::optional<DacBlockCopy> set_dac_block = std::nullopt;
  std::optional<FadeInCopy> fade_in = std::nullopt;
  // For a part that fades two separate tables; each needs its own fade_in_step call with its own
  // working and target spans.
  std::optional<FadeInCopy> fade_in_second = std::nullopt;
  std::optional<FadeOutCopy> fade_out = std::nullopt;
  // A plain flag is enough because brighten_step takes no copy: its range and step are the same
  // for every caller.
  bool brighten = false;
  std::optional<FlipPageCopy> flip_page = std::nullopt;
  std::optional<ClearPageCopy> clear_draw_page = std::nullopt;
  std::optional<FillBoxCopy> fill_draw_box = std::nullopt;
  std::optional<TweakedModeCopy> set_tweaked_mode = std::nullopt;
  std::optional<BiosModeCopy> set_bios_mode = std::nullopt;
  std::optional<OverscanCopy> set_overscan_colour = std::nullopt;
};

namespace copies {

// All 256 colours at three bytes each, 256 * 3 = 768.
inline constexpr DacUpload kWholePalette{.first_colour = 0, .source_byte = 0, .bytes = 768};

// The clear covers 0x3200 * 4 = 51,200 bytes in each plane. At 80 bytes a row, 162 rows take
// 12,960 bytes, so a second page starting at 0x7D00 (32,000) ends at 44,960, inside the cleared
// range.
inline constexpr PartCopies star_twister{
    .part = "star_twister",
    .wait = RetraceWaitCopy::start,
    .set_dac_block = DacBlockCopy{.keeps_registers = true},
    .fade_in = FadeInCopy{.direction = FadeDirection::raise_only, .upload = kWholePalette},
    .fade_out = FadeOutCopy{.upload = kWholePalette},
    .flip_page = FlipPageCopy{.kind = FlipKind::segment_pages,
                              .page_bytes = 0x7D00,
                              .adds_scroll = true,
                              .toggles_erase_selector = true},
    .set_tweaked_mode = TweakedModeCopy{.mode = "mode_320x162",
                                        .crtc = mode_320x162_crtc,
                                        .clear_width = ClearWidth::dwords,
                                        .clear_count = 0x3200},
    .set_bios_mode = BiosModeCopy{.mode = 0x13, .written_out = true},
};

// Colour 0 is stepped toward white on its own, so the fade's range starts at byte 3 and covers the
// other 255 colours; starting at 0 would lower again what was just raised. A row is 256 / 4 = 64
// bytes, which makes a page 64 * 240 = 0x3C00. The box's first byte 0x0C4D is 3149 = 49 * 64 + 13,
// so row 49, byte 13. The clear's 0x8000 words fill the whole 64 KB segment.
inline constexpr PartCopies window_cube{
    .part = "window_cube",
    .wait = RetraceWaitCopy::start,
    .set_dac_block = DacBlockCopy{},
    .fade_out = FadeOutCopy{.first_byte = 3,
                            .bytes = 765,
                            .upload = DacUpload{.first_colour = 1, .source_byte = 3, .bytes = 765},
                            .white_background = true},
    .flip_page = FlipPageCopy{.kind = FlipKind::page_word, .page_bytes = 0x3C00},
    .fill_draw_box = FillBoxCopy{.pattern = 0, .dwords_per_row = 10, .rows = 144, .first_byte = 0x0C4D,
                                 .row_stride = 64},
    .set_tweaked_mode = TweakedModeCopy{.mode = "mode_256x240",
                                        .crtc = mode_256x240_crtc,
                                        .sets_bios_mode = true,
                                        .clear_width = ClearWidth::words,
                                        .clear_count = 0x8000,
                                        .offset_after = 0x20},
};

// The main fades cover 384 / 3 = 128 colours. Both fade-ins only lower, so their working tables
// must start at or above the targets. With a colour base of 8 the second one writes DAC colours
// 208 and 209; a base above 54 would carry the pair past colour 255.
inline constexpr PartCopies three_lights{
    .part = "three_lights",
    .wait = RetraceWaitCopy::end,
    .set_dac_block = DacBlockCopy{.keeps_registers = true},
    .fade_in = FadeInCopy{.first_byte = 0,
                          .bytes = 384,
                          .direction = FadeDirection::lower_only,
                          .upload = DacUpload{.first_colour = 0, .source_byte = 0, .bytes = 384}},
    // The light cubes' two colours: 6 bytes of their own tables, uploaded to
    // DAC colours 200 + the caller's colour base and the next.
    .fade_in_second = FadeInCopy{.first_byte = 0,
                                 .bytes = 6,
                                 .direction = FadeDirection::lower_only,
                                 .upload = DacUpload{.first_colour = 200, .source_byte = 0, .bytes = 6},
                                 .adds_colour_base = true},
    .fade_out = FadeOutCopy{.upload = DacUpload{.first_colour = 0, .source_byte = 0, .bytes = 384}},
    .flip_page = FlipPageCopy{.kind = FlipKind::page_word, .page_bytes = 0x3C00},
    .set_overscan_colour = OverscanCopy{.colour = 0x5E},
};

// The clear matches one page exactly: 0x0F00 dwords * 4 = 0x3C00 bytes. Changing the page size
// means changing both numbers.
inline constexpr PartCopies maze_walk{
    .part = "maze_walk",
    .wait = RetraceWaitCopy::start,
    .set_dac_block = DacBlockCopy{.fixed_first_colour = 0, .fixed_bytes = 768},
    .fade_out = FadeOutCopy{.upload = kWholePalette},
    .flip_page = FlipPageCopy{.kind = FlipKind::page_word, .page_bytes = 0x3C00},
    .clear_draw_page = ClearPageCopy{.dwords = 0x0F00},
    .set_overscan_colour = OverscanCopy{.colour = 0x00},
};

// Only 72 / 3 = 24 colours are stepped and uploaded. The ring holds eight pages of 0x1F40 (8,000)
// bytes: 8 * 8,000 = 64,000 = 0xFA00. The paragraph end is the same limit divided by 16, 0x0FA0,
// so the two must change together.
inline constexpr PartCopies spiral_typewriter{
    .part = "spiral_typewriter",
    .wait = RetraceWaitCopy::start,
    .set_dac_block = DacBlockCopy{.fixed_first_colour = 0, .fixed_bytes = 72},
    .fade_in = FadeInCopy{.first_byte = 0,
                          .bytes = 72,
                          .direction = FadeDirection::both_ways,
                          .upload = DacUpload{.first_colour = 0, .source_byte = 0, .bytes = 72},
                          .lowers_fade_counter = true},
    .fade_out = FadeOutCopy{.first_byte = 0,
                            .bytes = 72,
                            .upload = DacUpload{.first_colour = 0, .source_byte = 0, .bytes = 72}},
    .flip_page = FlipPageCopy{.kind = FlipKind::page_ring,
                              .page_bytes = 0x1F40,
                              .ring_paragraph_end = 0x0FA0,
                              .ring_display_end = 0xFA00},
    .set_bios_mode = BiosModeCopy{.mode = 0x0D, .written_out = true},
    .set_overscan_colour = OverscanCopy{.colour = 0x09, .reads_status_first = true},
};

// With both DAC arguments fixed, whatever the caller passes for them is ignored, and the source
// must hold at least 768 bytes.
inline constexpr PartCopies letter_quads{
    .part = "letter_quads",
    .wait = RetraceWaitCopy::start,
    .set_dac_block = DacBlockCopy{.fixed_first_colour = 0, .fixed_bytes = 768, .keeps_registers = true},
    .fade_in = FadeInCopy{.direction = FadeDirection::raise_only, .upload = kWholePalette},
    .fade_out = FadeOutCopy{.upload = kWholePalette},
    .set_bios_mode = BiosModeCopy{.mode = 0x13, .written_out = false},
};

// The fade steps all 768 bytes by default but uploads 762, so colours 254 and 255 change in the
// working table without reaching the DAC. The byte count of set_dac_block is not fixed here: the
// caller must pass it, since the default of 0 uploads nothing.
inline constexpr PartCopies texture_distortion{
    .part = "texture_distortion",
    .wait = RetraceWaitCopy::start_written_out,
    .set_dac_block = DacBlockCopy{.fixed_first_colour = 0, .keeps_registers = true},
    .fade_in = FadeInCopy{.direction = FadeDirection::raise_only,
                          .upload = DacUpload{.first_colour = 0, .source_byte = 0, .bytes = 762}},
};

// As the first colour alone is fixed, the caller chooses how many bytes go out, starting at colour
// 0.
inline constexpr PartCopies pillar_field{
    .part = "pillar_field",
    .wait = RetraceWaitCopy::start_split,
    .set_dac_block = DacBlockCopy{.fixed_first_colour = 0, .keeps_registers = true},
    .fade_in = FadeInCopy{.direction = FadeDirection::raise_only, .upload = kWholePalette},
    .fade_out = FadeOutCopy{.upload = kWholePalette},
};

// The lowering fade-in suits a table that brighten_step has driven up: eight steps take even a 0
// to 63, at or above any 6-bit target. The box starts at 0x0A0C = 2572 = 32 * 80 + 12, and its 14
// dwords are 56 bytes, which leaves 12 bytes free on either side of an 80-byte row.
inline constexpr PartCopies wobble_cube{
    .part = "wobble_cube",
    .wait = RetraceWaitCopy::start,
    .set_dac_block = DacBlockCopy{.fixed_first_colour = 0, .fixed_bytes = 768},
    .fade_in = FadeInCopy{.direction = FadeDirection::lower_only, .upload = kWholePalette},
    .fade_out = FadeOutCopy{.upload = kWholePalette},
    .brighten = true,
    .flip_page = FlipPageCopy{.kind = FlipKind::segment_pages, .page_bytes = 0x5140},
    .fill_draw_box = FillBoxCopy{.pattern = 0x01010202, .dwords_per_row = 14, .rows = 176, .first_byte = 0x0A0C,
                                 .row_stride = 80},
    .set_tweaked_mode = TweakedModeCopy{.mode = "mode_320x240",
                                        .crtc = mode_320x240_crtc,
                                        .clear_width = ClearWidth::dwords,
                                        .clear_count = 0x3200},
    .set_bios_mode = BiosModeCopy{.mode = 0x13, .written_out = true},
};

// No wait, palette or page copies: the only primitive here is the mode set.
inline constexpr PartCopies launcher{
    .part = "launcher",
    .set_bios_mode = BiosModeCopy{.mode = 0x03, .written_out = true},
};

// The span writer's copies. The triangle pipeline's (star twister, wobble
// cube) stores a full left end on its own and sets all planes for the whole
// bytes even when there are none; the window cube's line sets them only for
// whole bytes there are; the three lights' faces store a full left end with
// the whole bytes, four at a time where they can.
inline constexpr UnchainedSpanCopy triangle_span{};
inline constexpr UnchainedSpanCopy window_cube_line{.all_planes_only_for_whole_bytes = true};
inline constexpr UnchainedSpanCopy three_lights_face{.whole = UnchainedSpanCopy::Whole::dwords_then_bytes,
                                                     .full_left_end_is_whole = true};

// The whole table, in the order the programs run the parts.
inline constexpr std::array<const PartCopies*, 10> all = {
    &star_twister, &window_cube,  &three_lights,       &maze_walk,    &spiral_typewriter, &letter_quads,
    &texture_distortion, &pillar_field, &wobble_cube, &launcher,
};

}  // namespace copies
}  // namespace frame::vga
