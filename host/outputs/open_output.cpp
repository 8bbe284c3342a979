/*
 * Opens an output path in two stages, so that nothing in an existing file changes until the caller
 * decides to go on. The first stage gets a descriptor without truncating or waiting and records
 * what it refers to. The second takes that record over, empties a regular file and gives the
 * descriptor to a sink chosen by whether it seeks. A caller that backs out in between can undo a
 * creation through the same record.
 */
#include "host/outputs/open_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/outputs/file_sink.h"
#include "host/outputs/pipe_sink.h"

namespace host {
namespace {

// O_NONBLOCK makes opening a named pipe without a reader fail with ENXIO at once instead of
// hanging.
constexpr int kWrite = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Pipes and sockets read back as names like "pipe:[123]", without a leading slash, and so give an
// empty path.
std::filesystem::path kernel_name(int fd) {
  char target[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0 || target[0] != '/') return {};
  return std::string(target, static_cast<std::size_t>(n));
}

}  // namespace

std::filesystem::path OpenedOutput::where() const { return fd ? kernel_name(fd.get()) : std::filesystem::path(); }

void OpenedOutput::remove_if_created() {
  if (created.empty()) return;
  struct stat s {};
  // lstat looks at the name itself, so a link or another file put there since has a different
  // identity and stays.
  if (lstat(created.c_str(), &s) == 0 && FileIdentity{s.st_dev, s.st_ino} == identity) unlink(created.c_str());
  created.clear();
}

OpenedOutput open_output(const std::filesystem::path& path) {
  OpenedOutput out;
  // Each step fails rather than follows when the name changed meanwhile
  // (made, removed), and then the next try starts over.
  for (int attempt = 0; attempt < 8 && !out.fd; ++attempt) {
    int fd = ::open(path.c_str(), kWrite);
    if (fd < 0 && errno == ENOENT) {
      // O_EXCL makes success mean that this call made the file, which `created` relies on.
      fd = ::open(path.c_str(), kWrite | O_CREAT | O_EXCL, 0666);
      if (fd < 0 && errno == EEXIST) {
        // A name there that leads nowhere: a link to a file still to be made.
        struct stat s {};
        if (lstat(path.c_str(), &s) != 0 || !S_ISLNK(s.st_mode) || stat(path.c_str(), &s) == 0) continue;
        // O_EXCL refuses even a dangling link, so it is left out here to let the link's target be
        // made.
        fd = ::open(path.c_str(), kWrite | O_CREAT, 0666);
      }
      if (fd >= 0) {
        out.fd.reset(fd);
        out.created = kernel_name(fd);
        break;
      }
      if (errno == EEXIST) continue;  // made meanwhile: opened as it is next time
    } else if (fd < 0 && errno == ENXIO) {
      // Perhaps a named pipe that nobody reads yet: held, not opened.
      pc::UniqueFd named(::open(path.c_str(), O_PATH | O_CLOEXEC));
      struct stat s {};
      if (named && fstat(named.get(), &s) == 0 && S_ISFIFO(s.st_mode)) {
        out.fd = std::move(named);
        out.awaiting_reader = true;
        break;
      }
      // The calls above may have changed errno.
      errno = ENXIO;
    }
    if (fd < 0) {
      out.error = cannot_write(path, errno);
      return out;
    }
    out.fd.reset(fd);
  }
  if (!out.fd) {
    out.error = cannot_write(path, EAGAIN);
    return out;
  }
  struct stat s {};
  if (fstat(out.fd.get(), &s) != 0) {
    out.error = cannot_write(path, errno);
    out.remove_if_created();
    out.fd.reset();
    return out;
  }
  out.identity = identity_of_stat(s);
  out.regular = S_ISREG(s.st_mode);
  // An O_PATH descriptor cannot be positioned, so a held pipe is ruled out before lseek.
  out.seekable = !out.awaiting_reader && !S_ISFIFO(s.st_mode) && !S_ISSOCK(s.st_mode) &&
                 lseek(out.fd.get(), 0, SEEK_CUR) != -1;
  return out;
}

std::unique_ptr<Sink> start_output(OpenedOutput opened, const std::filesystem::path& path,
                                   std::function<void()> reader_wait_notice, std::string& error) {
  if (opened.regular && ftruncate(opened.fd.get(), 0) != 0) {
    error = cannot_write(path, errno);
    return nullptr;
  }
  if (opened.seekable) {
    // Only opening had to be non-blocking; a PipeSink gets its descriptor with the flag still set.
    fcntl(opened.fd.get(), F_SETFL, fcntl(opened.fd.get(), F_GETFL) & ~O_NONBLOCK);
    return std::make_unique<FileSink>(std::move(opened.fd), path);
  }
  const PipeSink::Start start = opened.awaiting_reader ? PipeSink::Start::kWhenReaderComes : PipeSink::Start::kOpen;
  return std::make_unique<PipeSink>(std::move(opened.fd), start, path, std::move(reader_wait_notice));
}

std::unique_ptr<Sink> open_sink(const std::filesystem::path& path, std::string& error) {
  OpenedOutput opened = open_output(path);
  if (!opened) {
    error = opened.error;
    return nullptr;
  }
  return start_output(std::move(opened), path, nullptr, error);
}

}  // namespace host
