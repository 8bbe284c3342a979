/*
 * Recognises a program's data files in two ways: by the identity of files found at construction,
 * and by name within the data folder, which also covers files that do not exist yet. An empty
 * string means no match in each lookup.
 */
#include "host/outputs/data_files.h"

#include "platform/dos/data_folder.h"

namespace host {

DataFiles::DataFiles(const std::filesystem::path& folder, std::span<const std::string_view> names)
    : folder_(identity_of(folder)), names_(names.begin(), names.end()) {
  const pc::DataFolder dos(folder);
  for (std::string_view name : names) {
    // As DOS opens it to run it: a file the user may not read is found too.
    pc::DataFolder::Opened opened = dos.open(name, pc::DataFolder::Use::run);
    if (opened.found != pc::DataFolder::Found::file) continue;
    // Taken from the open descriptor, so the identity is that of the very file the lookup opened.
    if (std::optional<FileIdentity> identity = identity_of_descriptor(opened.fd.get()))
      files_.emplace_back(*identity, std::string(name));
  }
}

std::string DataFiles::read_as(const FileIdentity& file) const {
  for (const auto& [held, name] : files_)
    if (held == file) return name;
  return "";
}

std::string DataFiles::taken_for(const FileIdentity& folder, std::string_view name) const {
  // A data folder that could not be identified at construction matches nothing.
  if (!folder_ || !(folder == *folder_)) return "";
  for (const std::string& data_name : names_)
    if (pc::DataFolder::names_alike(name, data_name)) return data_name;
  return "";
}

std::string DataFiles::taken_for(const std::filesystem::path& path) const {
  const std::filesystem::path name = path.filename();
  // Paths such as "out/" or ".." name no entry in a folder.
  if (name.empty() || name == "." || name == "..") return "";
  const std::optional<FileIdentity> folder = identity_of_folder_of(path);
  return folder ? taken_for(*folder, name.string()) : "";
}

}  // namespace host
