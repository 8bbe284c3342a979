#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

namespace pc {

// The one folder DOS serves files from. A program names a file by a bare
// name; it is matched against the folder's entries without regard to case
// (ASCII letters), as DOS matches names. Anything that could reach another
// folder (a path separator '/', '\\' or ':', or "..") is refused, and so is an
// entry that is a link to something outside, so the program sees nothing
// outside.
class DataFolder {
 public:
  explicit DataFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // True when `name` is a plain file name this folder may serve.
  static bool is_plain_name(std::string_view name);
  // The entry of the folder that `name` names, or nullopt. Of several entries
  // that differ only in case, the exact spelling wins, else the first in
  // byte order, so the choice does not depend on the directory's order.
  std::optional<std::filesystem::path> find(std::string_view name) const;
  // The file that an entry found here stands for, through any symbolic links
  // (a link's target, and so on); nullopt when that lies outside the folder,
  // which the folder then does not serve.
  std::optional<std::filesystem::path> inside(const std::filesystem::path& entry) const;
  const std::filesystem::path& path() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace pc
