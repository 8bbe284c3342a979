#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>

namespace host {

// What a path or a descriptor leads to, by device and inode: two names of
// one file, one pipe or one device have the same identity, whatever links
// or /dev/fd names lie on the way.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool null_device = false;  // /dev/null, which takes any number of writers
  bool operator==(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
};

// Empty when the path leads nowhere yet (a file still to be made) or the
// descriptor is not open.
std::optional<FileIdentity> identity_of(const std::filesystem::path& path);
std::optional<FileIdentity> identity_of_descriptor(int fd);
FileIdentity identity_of_stat(const struct stat& s);
// Of the folder `path` names an entry of, as it is now ("." for a bare name).
std::optional<FileIdentity> identity_of_folder_of(const std::filesystem::path& path);

// Whether two outputs would write into one stream: the same file, pipe or
// device, but for the null device, where nothing can spoil anything.
bool one_stream(const std::optional<FileIdentity>& a, const std::optional<FileIdentity>& b);

}  // namespace host
