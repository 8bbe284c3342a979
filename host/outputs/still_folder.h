#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/outputs/file_identity.h"
#include "platform/dos/unique_fd.h"

namespace host {

// "frame_000042.png" style names of the stills: PREFIX_NNNNNN.png.
std::filesystem::path still_path(const std::filesystem::path& dir, const char* prefix, std::uint64_t number);

// A folder that takes a still of every Nth displayed frame, named
// PREFIX_NNNNNN.png. The folder is held open from the start, so the stills
// land in the folder that was checked, whatever is renamed meanwhile.
// A still is written only onto a regular file: a name that is new is made
// (never through a link), one that is there is opened as it is, checked on
// the descriptor (a regular file, no file the run must not write), then
// truncated and written. A still that cannot be written whole is no still
// at all: emptied, and removed when the run made it.
class StillFolder {
 public:
  // Makes the folder (and its parents) when it is missing. `error` says why
  // when it cannot be had.
  StillFolder(std::filesystem::path dir, const char* prefix, std::uint64_t every);

  const std::string& error() const { return error_; }
  const std::filesystem::path& path() const { return dir_; }
  const FileIdentity& identity() const { return identity_; }
  bool takes(std::uint64_t frame_number) const { return frame_number % every_ == 0; }
  // Whether `name` is the name of a still this folder takes.
  bool takes_name(std::string_view name) const;

  // A name in the folder that a still would take, as it is before the run.
  struct Entry {
    std::string name;
    std::optional<FileIdentity> identity;  // where it leads; empty for a link that leads nowhere
    unsigned type = 0;                      // S_IFREG, S_IFIFO, ... of what it leads to
  };
  std::vector<Entry> entries() const;

  // Writes the still of frame `number`, unless `refuse` gives a reason not
  // to write onto the file its name leads to. Returns "" or the one line
  // that says why there is no still. `written` is the still's file.
  std::string write(std::uint64_t number, const std::vector<std::uint8_t>& png,
                    const std::function<std::string(const FileIdentity&)>& refuse, FileIdentity& written) const;

 private:
  std::filesystem::path dir_;
  const char* prefix_;
  std::uint64_t every_;
  pc::UniqueFd fd_;
  FileIdentity identity_;
  std::string error_;
};

}  // namespace host
