#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/core/machine.h"

namespace frame::vga {

struct CrtcPair {
  std::uint8_t index;
  std::uint8_t value;
};

enum class ClearWidth : std::uint8_t { dwords, words };

// A part's copy of set_tweaked_mode: its mode's CRTC pairs (registers 00h to
// 07h before the 11h pair, which protects them again) and its clear.
struct TweakedModeCopy {
  std::string_view mode{};
  std::span<const CrtcPair> crtc{};
  std::uint8_t misc_output = 0xE3;  // 25.175 MHz, negative syncs, RAM on, colour I/O
  bool sets_bios_mode = false;      // sets mode 13h itself first
  ClearWidth clear_width = ClearWidth::dwords;
  std::uint32_t clear_count = 0;
  std::optional<std::uint8_t> offset_after = std::nullopt;  // CRTC 13h written last
};

// Turns BIOS mode 13h into an unchained mode: memory mode 06h, synchronous
// reset, miscellaneous output, run; CRTC 11h's protection bit cleared; the
// mode's pairs; map mask 0Fh; video memory cleared from A000:0000.
void set_tweaked_mode(pc::Machine& m, const TweakedModeCopy& copy);

struct BiosModeCopy {
  std::uint8_t mode;
  bool written_out = false;  // the part writes the call inline rather than calling a routine
};

// Video BIOS interrupt 10h, function 00h.
void set_bios_mode(pc::Machine& m, std::uint8_t mode);

struct OverscanCopy {
  std::uint8_t colour;
  // Reads input status 1 first (putting the attribute flip-flop in its index
  // state) with interrupts disabled across the read and both writes.
  bool reads_status_first = false;
};

// Attribute index 11h written as 31h (palette address source kept on), then the colour.
void set_overscan_colour(pc::Machine& m, const OverscanCopy& copy);

// The tweaked modes' CRTC pairs, in the order they are written.

// mode_320x162: 578 scan lines a frame (about 54.4 Hz), three scan lines per
// row, 487 shown; retrace from line 511; offset stays 28h (80 bytes a row).
inline constexpr std::array<CrtcPair, 10> mode_320x162_crtc = {{
    {0x06, 0x40}, {0x07, 0x3E}, {0x09, 0x42}, {0x10, 0xFF}, {0x11, 0xFE},
    {0x12, 0xFF}, {0x14, 0x00}, {0x15, 0xE7}, {0x16, 0x31}, {0x17, 0xE3},
}};

// mode_256x240: 256 pixels of 64 character clocks, 527 lines (about 59.7 Hz),
// two scan lines per row; offset 20h written afterwards.
inline constexpr std::array<CrtcPair, 16> mode_256x240_crtc = {{
    {0x00, 0x5F}, {0x01, 0x3F}, {0x02, 0x42}, {0x03, 0x9F}, {0x04, 0x4C}, {0x05, 0x00},
    {0x06, 0x0D}, {0x07, 0x3E}, {0x09, 0x41}, {0x10, 0xEA}, {0x11, 0xAC}, {0x12, 0xDF},
    {0x14, 0x00}, {0x15, 0xE7}, {0x16, 0x06}, {0x17, 0xE3},
}};

// mode_320x240: two scan lines per row, 240 rows shown, line compare low bits E0h.
inline constexpr std::array<CrtcPair, 11> mode_320x240_crtc = {{
    {0x06, 0x40}, {0x07, 0x3E}, {0x09, 0x01}, {0x10, 0xFF}, {0x11, 0xFE}, {0x12, 0xFF},
    {0x14, 0x00}, {0x15, 0xE7}, {0x16, 0x23}, {0x17, 0xE3}, {0x18, 0xE0},
}};

}  // namespace frame::vga
