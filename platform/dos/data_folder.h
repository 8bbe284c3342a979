#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos/unique_fd.h"

namespace pc {

// The one folder DOS serves files from. A program names a file by a bare
// name; it is matched against the folder's entries without regard to case
// (ASCII letters), as DOS matches names. Anything that could reach another
// folder (a path separator '/', '\\' or ':', or "..") is refused. An entry
// may be a symbolic link: it is followed while it stays beneath the folder
// (see beneath.h), and the file is opened in that same resolution, so the
// program sees nothing outside, whatever changes in the folder meanwhile.
class DataFolder {
 public:
  explicit DataFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

  enum class Found {
    file,            // `fd` is the file
    missing,         // no such entry, or it leads to nothing inside
    outside,         // the entry leads outside the folder
    the_folder,      // the entry leads to the folder itself
    too_many_links,  // a loop of links, or a chain too long
    refused,         // a file the host keeps from the program (see refuse_files)
    not_a_file,      // a folder, a device, a pipe or a socket inside (`type`)
    failed,          // the host refused (`error`)
  };
  enum class Use {
    read,  // `fd` is open for reading
    run,   // `fd` is open for reading, or O_PATH when the file may be run but not read
  };
  struct Opened {
    Found found = Found::missing;
    UniqueFd fd;
    std::string entry;  // the entry's name as the folder spells it
    int error = 0;
    unsigned type = 0;  // for not_a_file: what it is instead (S_IFDIR, S_IFIFO, ... of st_mode)
  };
  // What a not_a_file is, in words ("a folder", "a named pipe", ...; empty
  // when the host did not say).
  static const char* kind_of(unsigned type);
  // The same as the words after "it is": "a named pipe, not a file", or
  // "not a file" when the host did not say what it is.
  static std::string not_a_file(unsigned type);

  // True when `name` is a plain file name this folder may serve.
  static bool is_plain_name(std::string_view name);
  // True when DOS takes the folder's entry `entry` for the name `name`: the
  // same bytes, ASCII letters A to Z matched without regard to case.
  static bool names_alike(std::string_view entry, std::string_view name);
  // Opens the regular file that `name` names; nothing else is ever opened
  // for reading, and no open can wait (a named pipe, a device) or take a
  // terminal. Of several entries that differ only in case, the exact
  // spelling wins, else the first in byte order, so the choice does not
  // depend on the directory's order.
  Opened open(std::string_view name, Use use) const;
  const std::filesystem::path& path() const { return folder_; }

  // Files (device and inode) that open() never hands out, whatever name
  // leads there: the files the host itself writes while the program runs.
  // Such a name is refused like a missing file.
  using FileKey = std::pair<dev_t, ino_t>;
  void refuse_files(std::vector<FileKey> files) { refused_ = std::move(files); }

 private:
  bool is_refused(int fd) const;

  std::filesystem::path folder_;
  std::vector<FileKey> refused_;
};

}  // namespace pc
