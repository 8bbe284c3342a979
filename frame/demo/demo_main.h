#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "frame/demo/hand_over.h"
#include "platform/pc/pc.h"
#include "player/player.h"

// The start-up and shutdown of a demo program: memory, stack, music, the
// program's parts in their fixed order, exit.
namespace demo_frame {

// A part's entry. Most parts take and give nothing; the window cube gives its
// result and the three lights takes it.
using PlainPart = void (*)(pc::Pc&);
using GivingPart = WindowCubeResult (*)(pc::Pc&);
using TakingPart = void (*)(pc::Pc&, const WindowCubeResult&);
// The closing parts of both programs lower the music's volume as they fade out.
using MusicPart = void (*)(pc::Pc&, player::Player&);

struct PartEntry {
  std::string_view name;  // the entry's name, for the trace
  std::variant<PlainPart, GivingPart, TakingPart, MusicPart> entry;
};

// One program's constants.
struct ProgramConstants {
  std::uint16_t memory_paragraphs;  // size of the program's block after the resize
  std::string_view module_name;     // the music module, opened from the current directory
  std::uint16_t card_port = 0x220;
  std::span<const PartEntry> parts;
};

inline constexpr std::uint16_t kStackParagraphs = 0x80;  // 2 KB
inline constexpr std::uint16_t kStackPointer = 0x07FE;   // one word below the block's end

// The frame's own data in emulated memory: the ASCIIZ module name and the
// stack block's segment.
inline constexpr std::uint16_t kModuleNameOffset = 0x00;
inline constexpr std::uint16_t kStackWordOffset = 0x20;
inline constexpr std::uint16_t kFrameDataParagraphs = 3;

// Resizes the program's block, switches to a fresh 2 KB stack block, starts
// the music, runs every part once in order, stops the music, frees the stack
// block and ends the program through DOS with return code 0 (ProgramExit).
// Tests no DOS result but one: without memory for the stack block the run
// ends with a MachineFault rather than putting the stack at the error code.
[[noreturn]] void demo_main(pc::Pc& pc, const ProgramConstants& program);

}  // namespace demo_frame
