/*
 * Maps handle numbers to host streams, each open slot pairing a stream with its own 32-bit
 * position. seek() sets that number and read() moves the stream to it before a transfer, so the
 * stream's own place carries nothing between calls. Both look the handle up through file(), which
 * gives null for an out-of-range or empty slot.
 */
#include "platform/dos/file_table.h"

#include <cstdio>

namespace pc {

FileTable::Opened FileTable::open(UniqueFd file) {
  std::uint16_t handle = kFirstFileHandle;
  while (handle < kHandleCount && files_[handle]) ++handle;
  if (handle == kHandleCount) return {0, dos_error::kTooManyOpenFiles};
  std::FILE* f = fdopen(file.get(), "rb");
  if (!f) return {0, dos_error::kAccessDenied};
  // Released once fdopen() has succeeded, because the stream's fclose() closes the descriptor too;
  // two owners would close it twice.
  file.release();  // the stream has it now
  files_[handle].emplace();
  files_[handle]->stream.reset(f);
  return {handle, 0};
}

FileTable::File* FileTable::file(std::uint16_t handle) {
  if (handle >= kHandleCount || !files_[handle]) return nullptr;
  return &*files_[handle];
}

bool FileTable::is_open(std::uint16_t handle) const { return handle < kHandleCount && files_[handle]; }

std::optional<std::uint32_t> FileTable::read(std::uint16_t handle, std::uint8_t* out, std::uint32_t count) {
  File* f = file(handle);
  if (!f) return std::nullopt;
  if (count == 0) return 0u;
  if (std::fseek(f->stream.get(), static_cast<long>(f->position), SEEK_SET) != 0) return 0u;
  std::size_t got = std::fread(out, 1, count, f->stream.get());
  std::clearerr(f->stream.get());
  // Advances by what arrived: from position 100, asking for 50 bytes with 20 left leaves 120.
  f->position += static_cast<std::uint32_t>(got);
  return static_cast<std::uint32_t>(got);
}

std::uint32_t FileTable::seek(std::uint16_t handle, int method, std::int32_t offset, std::uint16_t* error) {
  *error = 0;
  File* f = file(handle);
  if (!f) {
    *error = dos_error::kInvalidHandle;
    return 0;
  }
  std::int64_t base = 0;
  switch (method) {
    case 0:
      break;
    case 1:
      base = f->position;
      break;
    case 2:
      if (std::fseek(f->stream.get(), 0, SEEK_END) != 0) {
        *error = dos_error::kSeekError;
        return 0;
      }
      base = std::ftell(f->stream.get());
      break;
    default:
      *error = dos_error::kInvalidFunction;
      return 0;
  }
  // Method 0 takes CX:DX as an unsigned position; the others as a signed distance.
  std::int64_t target = method == 0 ? std::int64_t{static_cast<std::uint32_t>(offset)} : base + offset;
  // From position 10, method 1 with offset -20 gives -10, refused with the position unchanged. A
  // target past the end of the file is accepted.
  if (target < 0 || target > 0xFFFFFFFFll) {
    *error = dos_error::kSeekError;
    return 0;
  }
  f->position = static_cast<std::uint32_t>(target);
  return f->position;
}

bool FileTable::close(std::uint16_t handle) {
  if (!file(handle)) return false;
  // Destroying the entry runs Closer, and open() can give the number out again.
  files_[handle].reset();
  return true;
}

void FileTable::close_all() {
  for (auto& f : files_) f.reset();
}

}  // namespace pc
