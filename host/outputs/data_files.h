#pragma once
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/outputs/file_identity.h"

namespace host {

// The files a program reads from its data folder, found as DOS finds them
// (the folder's names without regard to case, links followed while they
// stay inside) and held by identity, so that no output overwrites one of
// them, whatever name leads there: another spelling, a link, a hard link.
// The names themselves are kept too: an output the program would take for
// one of them, by its name in the folder, is no output either, whether or
// not that file is there now.
class DataFiles {
 public:
  DataFiles() = default;
  // `names` as the program opens them; a name DOS does not find is no file
  // of the program's yet.
  DataFiles(const std::filesystem::path& folder, std::span<const std::string_view> names);

  // The name the program reads the file by when `file` is one of its files,
  // else "".
  std::string read_as(const FileIdentity& file) const;
  // The name the program would take the entry `name` of the folder `folder`
  // for, when that folder is the data folder, else "".
  std::string taken_for(const FileIdentity& folder, std::string_view name) const;
  // taken_for() the path's folder and last name (the folder as it is now).
  std::string taken_for(const std::filesystem::path& path) const;

 private:
  std::optional<FileIdentity> folder_;
  std::vector<std::string> names_;
  std::vector<std::pair<FileIdentity, std::string>> files_;
};

}  // namespace host
