/*
 * Turns stat results into device and inode pairs that can be compared, marking the null device so
 * that sharing it does not count as a clash.
 */
#include "host/outputs/file_identity.h"

#include <sys/stat.h>

namespace host {

FileIdentity identity_of_stat(const struct stat& s) {
  // Looked up once, on first use; if /dev/null is no character device, nothing is marked as null.
  static const std::optional<dev_t> null_device = []() -> std::optional<dev_t> {
    struct stat n {};
    if (stat("/dev/null", &n) != 0 || !S_ISCHR(n.st_mode)) return std::nullopt;
    return n.st_rdev;
  }();
  // Compared by device number, so another node for the same device is recognised too.
  return {s.st_dev, s.st_ino, S_ISCHR(s.st_mode) && null_device && s.st_rdev == *null_device};
}

std::optional<FileIdentity> identity_of(const std::filesystem::path& path) {
  struct stat s {};
  if (stat(path.c_str(), &s) != 0) return std::nullopt;
  return identity_of_stat(s);
}

std::optional<FileIdentity> identity_of_folder_of(const std::filesystem::path& path) {
  return identity_of(path.has_parent_path() ? path.parent_path() : std::filesystem::path("."));
}

std::optional<FileIdentity> identity_of_descriptor(int fd) {
  struct stat s {};
  if (fstat(fd, &s) != 0) return std::nullopt;
  return identity_of_stat(s);
}

bool one_stream(const std::optional<FileIdentity>& a, const std::optional<FileIdentity>& b) {
  // Two unknown identities are not one stream.
  return a && b && *a == *b && !a->null_device;
}

}  // namespace host
