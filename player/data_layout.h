// Where the tables that DOS reads the module into lie in the player's own data
// segment (emulated memory), and the sizes of the DOS blocks the loader takes.
#pragma once
#include <cstdint>

namespace player::layout {

inline constexpr std::uint16_t kModuleHeader = 0x0000;        // 96 bytes
inline constexpr std::uint16_t kOrderList = 0x0060;           // 256 bytes
inline constexpr std::uint16_t kInstrumentPointers = 0x0160;  // 200 words
inline constexpr std::uint16_t kPatternPointers = 0x02F0;     // 200 words
inline constexpr std::uint16_t kInstrumentRecords = 0x0480;   // 100 records of 80 bytes
inline constexpr std::uint16_t kScratch = 0x23C0;             // 16 bytes
inline constexpr std::uint16_t kDataBytes = 0x23D0;
inline constexpr std::uint16_t kDataParagraphs = kDataBytes / 16;

inline constexpr std::uint16_t kHeaderBytes = 96;
inline constexpr std::uint16_t kRecordBytes = 80;

inline constexpr int kMaxOrders = 256;
inline constexpr int kMaxInstruments = 100;
inline constexpr int kMaxPatterns = 199;

inline constexpr std::uint16_t kPatternParagraphs = 0x1000;     // 65,536 bytes
inline constexpr std::uint32_t kPatternBytes = 0x10000;
inline constexpr std::uint16_t kSampleBufferParagraphs = 0xFA0;  // 64,000 bytes
inline constexpr std::uint16_t kSampleBufferBytes = 64000;

// Fields of the S3M module header and sample header (offsets in bytes).
inline constexpr std::uint16_t kOrderCount = 0x20;
inline constexpr std::uint16_t kInstrumentCount = 0x22;
inline constexpr std::uint16_t kPatternCount = 0x24;
inline constexpr std::uint16_t kInitialSpeed = 0x31;
inline constexpr std::uint16_t kInitialTempo = 0x32;

inline constexpr std::uint16_t kRecordDataHigh = 0x0D;
inline constexpr std::uint16_t kRecordDataLow = 0x0E;
inline constexpr std::uint16_t kRecordLength = 0x10;
inline constexpr std::uint16_t kRecordLoopBegin = 0x14;
inline constexpr std::uint16_t kRecordVolume = 0x1C;
inline constexpr std::uint16_t kRecordFlags = 0x1F;
inline constexpr std::uint16_t kRecordC4Speed = 0x20;
inline constexpr std::uint16_t kRecordAddress = 0x2C;

}  // namespace player::layout
