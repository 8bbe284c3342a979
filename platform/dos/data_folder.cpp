#include "platform/dos/data_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "platform/dos/beneath.h"

namespace pc {

namespace {
char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }


// The entry of the folder `root` that `name` names, or nullopt.
std::optional<std::string> entry_named(int root, std::string_view name) {
  const std::string exact(name);
  struct stat st;
  if (fstatat(root, exact.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return exact;
  int listing = openat(root, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return std::nullopt;
  DIR* dir = fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return std::nullopt;
  }
  std::optional<std::string> best;
  while (const dirent* e = readdir(dir)) {
    std::string_view entry(e->d_name);
    if (entry == "." || entry == ".." || !DataFolder::names_alike(entry, name)) continue;
    if (!best || entry < *best) best = std::string(entry);
  }
  closedir(dir);
  return best;
}

DataFolder::Found found_for(Reach reach) {
  switch (reach) {
    case Reach::inside: return DataFolder::Found::file;
    case Reach::the_directory: return DataFolder::Found::the_folder;
    case Reach::outside: return DataFolder::Found::outside;
    case Reach::missing: return DataFolder::Found::missing;
    case Reach::too_many_links: return DataFolder::Found::too_many_links;
    case Reach::failed: break;
  }
  return DataFolder::Found::failed;
}

// What `fd` is (S_IFREG for a file), or 0 when the host cannot tell.
unsigned type_of(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? static_cast<unsigned>(st.st_mode & S_IFMT) : 0u;
}
}  // namespace

const char* DataFolder::kind_of(unsigned type) {
  switch (type) {
    case S_IFDIR: return "a folder";
    case S_IFIFO: return "a named pipe";
    case S_IFCHR:
    case S_IFBLK: return "a device";
    case S_IFSOCK: return "a socket";
    default: return "";
  }
}

std::string DataFolder::not_a_file(unsigned type) {
  const std::string kind = kind_of(type);
  return kind.empty() ? "not a file" : kind + ", not a file";
}

bool DataFolder::names_alike(std::string_view entry, std::string_view name) {
  if (entry.size() != name.size()) return false;
  for (std::size_t i = 0; i < entry.size(); ++i)
    if (fold(entry[i]) != fold(name[i])) return false;
  return true;
}

bool DataFolder::is_refused(int fd) const {
  if (refused_.empty()) return false;
  struct stat st;
  if (fstat(fd, &st) != 0) return true;  // cannot tell: not handed out
  for (const FileKey& file : refused_)
    if (file.first == st.st_dev && file.second == st.st_ino) return true;
  return false;
}

bool DataFolder::is_plain_name(std::string_view name) {
  if (name.empty() || name == ".") return false;
  if (name.find_first_of("/\\:") != std::string_view::npos) return false;
  if (name.find("..") != std::string_view::npos) return false;
  return name.find('\0') == std::string_view::npos;
}

DataFolder::Opened DataFolder::open(std::string_view name, Use use) const {
  Opened out;
  if (!is_plain_name(name)) return out;
  UniqueFd root(::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!root) return out;
  std::optional<std::string> entry = entry_named(root.get(), name);
  if (!entry) return out;
  out.entry = *entry;
  // First a look at what the entry leads to, which opens nothing but a
  // handle (a device or a pipe is never opened); then the file itself,
  // resolved again beneath the folder, and taken only if it is a file: if
  // the entry was swapped meanwhile for a pipe or a device, the open returns
  // at once (O_NONBLOCK, O_NOCTTY) and what it opened is let go.
  Beneath look = open_beneath(root.get(), out.entry, O_PATH);
  if (look.reach == Reach::inside && (out.type = type_of(look.fd.get())) != S_IFREG) {
    out.found = Found::not_a_file;
    return out;
  }
  if (look.reach != Reach::inside) {
    out.found = found_for(look.reach);
    out.error = look.error;
    return out;
  }
  Beneath file = open_beneath(root.get(), out.entry, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (file.reach == Reach::failed && file.error == EACCES && use == Use::run) file = std::move(look);  // run, not read
  out.found = found_for(file.reach);
  out.error = file.error;
  if (out.found != Found::file) return out;
  if (is_refused(file.fd.get())) {
    out.found = Found::refused;
    return out;
  }
  if ((out.type = type_of(file.fd.get())) != S_IFREG) {
    out.found = Found::not_a_file;
    return out;
  }
  const int status = fcntl(file.fd.get(), F_GETFL);
  if (status >= 0 && (status & O_NONBLOCK)) fcntl(file.fd.get(), F_SETFL, status & ~O_NONBLOCK);
  out.fd = std::move(file.fd);
  return out;
}

}  // namespace pc
