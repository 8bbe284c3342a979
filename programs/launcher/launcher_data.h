// The launcher's fixed data, in one segment of its image (its code and data
// share one segment), at these offsets.
#pragma once
#include <cstdint>

namespace launcher::data {

inline constexpr std::uint16_t kModuleName = 0x00;          // "kumbro.s3m", 0
inline constexpr std::uint16_t kProgramName = 0x10;         // "plun.exe", 0
inline constexpr std::uint16_t kStackSegment = 0x20;        // word: the stack_block's segment
inline constexpr std::uint16_t kExecParameterBlock = 0x22;  // 14 bytes, as 4B00h reads them
inline constexpr std::uint16_t kEmptyCommandTail = 0x30;    // 0, 0Dh
inline constexpr std::uint16_t kEmptyFcb = 0x40;            // 37 bytes: drive 0, 11 spaces, zeros
inline constexpr std::uint16_t kFcbBytes = 37;
inline constexpr std::uint16_t kParagraphs = 7;             // 112 bytes

inline constexpr char kModuleNameText[] = "kumbro.s3m";
inline constexpr char kProgramNameText[] = "plun.exe";

}  // namespace launcher::data
