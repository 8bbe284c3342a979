#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "platform/dos/unique_fd.h"

namespace pc {

// DOS error codes the file and memory functions return in AX.
namespace dos_error {
inline constexpr std::uint16_t kInvalidFunction = 0x01;
inline constexpr std::uint16_t kFileNotFound = 0x02;
inline constexpr std::uint16_t kTooManyOpenFiles = 0x04;
inline constexpr std::uint16_t kAccessDenied = 0x05;
inline constexpr std::uint16_t kInvalidHandle = 0x06;
inline constexpr std::uint16_t kInsufficientMemory = 0x08;
inline constexpr std::uint16_t kInvalidBlock = 0x09;
inline constexpr std::uint16_t kInvalidFormat = 0x0B;
inline constexpr std::uint16_t kInvalidAccessMode = 0x0C;
inline constexpr std::uint16_t kSeekError = 0x19;
}  // namespace dos_error

// The program's open files, read-only. Handles 0-4 are DOS's standard devices
// and are never given out; files get 5 to 19, the lowest free first, as in
// the 20-entry handle table of a program segment prefix.
class FileTable {
 public:
  static constexpr std::uint16_t kFirstFileHandle = 5;
  static constexpr std::uint16_t kHandleCount = 20;

  struct Opened {
    std::uint16_t handle = 0;
    std::uint16_t error = 0;  // nonzero: not opened
  };
  // Takes `file`, a descriptor open for reading, into the lowest free handle.
  Opened open(UniqueFd file);
  // Bytes read into `out` (fewer at the end of the file); nullopt for a bad handle.
  std::optional<std::uint32_t> read(std::uint16_t handle, std::uint8_t* out, std::uint32_t count);
  // method 0 from the start, 1 from the current position, 2 from the end.
  // Returns the new position or a DOS error in `error`.
  std::uint32_t seek(std::uint16_t handle, int method, std::int32_t offset, std::uint16_t* error);
  bool close(std::uint16_t handle);
  void close_all();
  bool is_open(std::uint16_t handle) const;

 private:
  struct File {
    struct Closer {
      void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> stream;
    std::uint32_t position = 0;
  };
  File* file(std::uint16_t handle);

  std::vector<std::optional<File>> files_ = std::vector<std::optional<File>>(kHandleCount);
};

}  // namespace pc
