#include "host/outputs/data_files.h"

#include "platform/dos/data_folder.h"

namespace host {

DataFiles::DataFiles(const std::filesystem::path& folder, std::span<const std::string_view> names) {
  const pc::DataFolder dos(folder);
  for (std::string_view name : names) {
    // As DOS opens it to run it: a file the user may not read is found too.
    pc::DataFolder::Opened opened = dos.open(name, pc::DataFolder::Use::run);
    if (opened.found != pc::DataFolder::Found::file) continue;
    if (std::optional<FileIdentity> identity = identity_of_descriptor(opened.fd.get()))
      files_.emplace_back(*identity, std::string(name));
  }
}

std::string DataFiles::read_as(const std::filesystem::path& path) const {
  const std::optional<FileIdentity> identity = identity_of(path);
  if (!identity) return "";
  for (const auto& [file, name] : files_)
    if (file == *identity) return name;
  return "";
}

std::string output_onto_data_file(const Options& options, const DataFiles& files) {
  const std::array<FileOutput, 3> streams = file_outputs(options);
  const FileOutput outputs[] = {streams[0], streams[1], streams[2], {"--png", &options.png_dir},
                                {"--canvas", &options.canvas_dir}};
  for (const auto& [option, path] : outputs) {
    if (path->empty()) continue;
    if (std::string name = files.read_as(*path); !name.empty())
      return std::string("option ") + option + " names the data file \"" + name + "\" that the program reads ('" +
             path->string() + "')";
  }
  return "";
}

}  // namespace host
