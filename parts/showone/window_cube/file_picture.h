#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/pc/pc.h"

// file_picture: one DOS block of 0C00h paragraphs holding "fendo1.dat" from
// its first byte on.
namespace window_cube {

inline constexpr std::uint16_t kFilePictureParagraphs = 0x0C00;
inline constexpr std::uint16_t kFilePictureBytes = 0xC000;  // 49,152
inline constexpr char kFilePictureName[] = "fendo1.dat";

struct FilePicture {
  bool allocated = false;
  std::uint16_t segment = 0;
  std::size_t bytes_read = 0;  // at most kFilePictureBytes
};

// Allocates the block (DOS 48h), opens the file from the current directory
// (3D00h, its name at name_segment:0), reads 49,152 bytes into the block
// (3Fh) and closes it (3Eh). Without a block nothing is opened; a file that
// cannot be opened is not read or closed. Each shortfall leaves a line in the
// host trace.
FilePicture load_file_picture(pc::Machine& m, std::uint16_t name_segment);

// Frees the block (DOS 49h) if there is one.
void free_file_picture(pc::Machine& m, FilePicture& picture);

}  // namespace window_cube
