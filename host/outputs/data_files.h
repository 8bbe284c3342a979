#pragma once
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/options.h"
#include "host/outputs/file_identity.h"

namespace host {

// The files a program reads from its data folder, found as DOS finds them
// (the folder's names without regard to case, links followed while they
// stay inside) and held by identity, so that no output overwrites one of
// them, whatever name leads there: another spelling, a link, a hard link.
class DataFiles {
 public:
  DataFiles() = default;
  // `names` as the program opens them; a name DOS does not find is no file
  // of the program's.
  DataFiles(const std::filesystem::path& folder, std::span<const std::string_view> names);

  // The name the program reads the file by when `path` leads to one of its
  // files, else "".
  std::string read_as(const std::filesystem::path& path) const;

 private:
  std::vector<std::pair<FileIdentity, std::string>> files_;
};

// The one line that refuses an output of `options` (a file, or a still
// folder that is no folder) naming one of the program's data files, or ""
// when none does.
std::string output_onto_data_file(const Options& options, const DataFiles& files);

}  // namespace host
