/*
 * Keeps one folder open by descriptor and reaches the stills in it by name relative to that
 * descriptor. The constructor makes and opens the folder, or leaves a reason in error_ that write
 * hands back on each call. still_name is the one source of names, for writing and for recognising
 * names already there. write opens a file, checks it, empties it if it was there before, writes
 * the image, and undoes its work on failure.
 */
#include "host/outputs/still_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "host/outputs/sink.h"
#include "platform/dos/data_folder.h"

namespace host {
namespace {

// There is no O_TRUNC, because a file that is already there must pass its checks before it loses
// its bytes. O_NOCTTY keeps a terminal opened by this name from becoming the controlling one.
constexpr int kWrite = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

std::string still_name(const char* prefix, std::uint64_t number) {
  char name[64];
  std::snprintf(name, sizeof name, "%s_%06" PRIu64 ".png", prefix, number);
  return name;
}

}  // namespace

std::filesystem::path still_path(const std::filesystem::path& dir, const char* prefix, std::uint64_t number) {
  return dir / still_name(prefix, number);
}

StillFolder::StillFolder(std::filesystem::path dir, const char* prefix, std::uint64_t every)
    : dir_(std::move(dir)), prefix_(prefix), every_(every) {
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  // A failed create_directories does not end the attempt: the open decides, and ec only supplies
  // the better reason when the open fails too.
  fd_.reset(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat s {};
  if (!fd_ || fstat(fd_.get(), &s) != 0) {
    const int err = errno;
    error_ = "cannot write stills to '" + dir_.string() + "': " +
             (ec ? ec.message() : err == ENOTDIR ? std::string("not a folder") : std::strerror(err));
    fd_.reset();
    return;
  }
  identity_ = identity_of_stat(s);
}

bool StillFolder::takes_name(std::string_view name) const {
  const std::string_view head = prefix_;
  if (name.size() < head.size() + 1 + 6 + 4 || name.substr(0, head.size()) != head || name[head.size()] != '_' ||
      name.substr(name.size() - 4) != ".png")
    return false;
  const std::string_view digits = name.substr(head.size() + 1, name.size() - head.size() - 5);
  // At most 18 digits keep the sum below 10^18, so it cannot overflow 64 bits.
  if (digits.size() > 18) return false;
  std::uint64_t number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
  }
  // Formatting the number again rejects spellings that write would not produce: "0000042" parses
  // to 42, but its still is named with "000042".
  return number > 0 && takes(number) && still_name(prefix_, number) == name;
}

std::vector<StillFolder::Entry> StillFolder::entries() const {
  std::vector<Entry> found;
  if (!fd_) return found;
  // Opening "." gives the listing a descriptor and read position of its own, so closedir leaves
  // fd_ open.
  DIR* listing = fdopendir(::openat(fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing) return found;
  while (const dirent* e = readdir(listing)) {
    if (!takes_name(e->d_name)) continue;
    Entry entry{e->d_name, std::nullopt, 0};
    struct stat s {};
    // Flag 0 follows links, so identity and type are those of the target. When this fails the name
    // is listed all the same, without an identity.
    if (fstatat(fd_.get(), e->d_name, &s, 0) == 0) {
      entry.identity = identity_of_stat(s);
      entry.type = s.st_mode & S_IFMT;
    }
    found.push_back(std::move(entry));
  }
  closedir(listing);
  return found;
}

std::string StillFolder::write(std::uint64_t number, const std::vector<std::uint8_t>& png,
                               const std::function<std::string(const FileIdentity&)>& refuse,
                               FileIdentity& written) const {
  const std::string name = still_name(prefix_, number);
  const std::string shown = (dir_ / name).string();
  auto will_not = [&](const std::string& why) { return "will not write '" + shown + "': " + why; };
  auto cannot = [&](int err) { return cannot_write(shown, err); };
  if (!fd_) return error_;

  // A new name is made here, never through a link; a name that is there is
  // opened as it is, without waiting (a named pipe) and without truncating.
  bool created = true;
  pc::UniqueFd file(::openat(fd_.get(), name.c_str(), kWrite | O_CREAT | O_EXCL | O_NOFOLLOW, 0666));
  if (!file && errno == EEXIST) {
    created = false;
    file.reset(::openat(fd_.get(), name.c_str(), kWrite));
    if (!file) {
      // errno is copied first, since the fstatat below may overwrite it. ENXIO is what a
      // non-blocking open for writing gives for a named pipe without a reader.
      const int err = errno;
      struct stat s {};
      if (err == ENOENT) return will_not("it is a link that leads nowhere");
      if (err == ENXIO && fstatat(fd_.get(), name.c_str(), &s, 0) == 0)
        return will_not("it is " + pc::DataFolder::not_a_file(s.st_mode & S_IFMT));
      return cannot(err);
    }
  }
  if (!file) return cannot(errno);
  struct stat s {};
  if (fstat(file.get(), &s) != 0) return cannot(errno);
  if (!S_ISREG(s.st_mode)) return will_not("it is " + pc::DataFolder::not_a_file(s.st_mode & S_IFMT));
  written = identity_of_stat(s);
  if (!created) {
    // The refusal is asked on the open descriptor and before the truncation, so a refused file
    // keeps its contents.
    if (std::string why = refuse(written); !why.empty()) return will_not(why);
    if (ftruncate(file.get(), 0) != 0) return cannot(errno);
  }
  fcntl(file.get(), F_SETFL, fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);

  int err = 0;
  // A write may take only a part: if 4,096 of 10,000 bytes went out, the next call starts at
  // 4,096. An interrupted call is repeated, and a return of 0 counts as EIO so that the loop ends.
  for (std::size_t done = 0; done < png.size() && !err;) {
    const ssize_t n = ::write(file.get(), png.data() + done, png.size() - done);
    if (n > 0) done += static_cast<std::size_t>(n);
    else if (!(n < 0 && errno == EINTR)) err = n < 0 ? errno : EIO;
  }
  // A failed close counts as a failed still, as late write errors can show up there. After a write
  // error the file stays open, so that it can still be emptied below.
  if (!err && ::close(file.release()) != 0) err = errno;
  if (!err) return "";
  // No cut still: the file goes when this run made it, else it is emptied.
  struct stat now {};
  // The identity is compared without following links, so that a name which now stands for
  // something else is not removed.
  const bool ours = created && fstatat(fd_.get(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                    identity_of_stat(now) == written;
  auto empty = [&] { return file && ftruncate(file.get(), 0) == 0; };
  if (ours) unlinkat(fd_.get(), name.c_str(), 0);
  else empty();
  return cannot(err);
}

}  // namespace host
