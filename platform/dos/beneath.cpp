#include "platform/dos/beneath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif

namespace pc {

namespace {

bool same_object(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The components of `path` in front of `todo`, in order.
void push_front_components(std::deque<std::string>& todo, std::string_view path) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t slash = path.find('/', at);
    if (slash == std::string_view::npos) slash = path.size();
    parts.emplace_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  todo.insert(todo.begin(), parts.begin(), parts.end());
}

// Where the walk stands: a directory beneath the root (`inside` holds the
// descriptors of the folders from the root down, none for the root itself),
// or a directory outside it.
class Walk {
 public:
  Walk(int root, int flags) : root_(root), flags_(flags) {}

  Beneath run(const std::string& path) {
    if (fstat(root_, &root_stat_) != 0) return failed(errno);
    std::deque<std::string> todo;
    push_front_components(todo, path);
    int links = 0;
    while (!todo.empty()) {
      const std::string name = std::move(todo.front());
      todo.pop_front();
      if (name.empty() || name == ".") continue;
      if (name == "..") {
        if (!up()) return failed_or_outside(errno);
        continue;
      }
      UniqueFd next(openat(here(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      struct stat st;
      if (!next || fstat(next.get(), &st) != 0) {
        if (outside_) return {Reach::outside, {}, 0};  // whatever is missing out there, it is not inside
        if (errno == ENOENT || errno == ENOTDIR) return {Reach::missing, {}, errno};
        return failed(errno);
      }
      if (S_ISLNK(st.st_mode)) {
        if (++links > kMaxLinks) return {Reach::too_many_links, {}, ELOOP};
        char target[PATH_MAX];
        ssize_t n = readlinkat(next.get(), "", target, sizeof target);
        if (n < 0 || n == static_cast<ssize_t>(sizeof target)) return failed_or_outside(n < 0 ? errno : ENAMETOOLONG);
        if (n == 0) return outside_ ? Beneath{Reach::outside, {}, 0} : Beneath{Reach::missing, {}, ENOENT};
        const std::string_view text(target, static_cast<std::size_t>(n));
        if (text[0] == '/' && !to_host_root()) return failed_or_outside(errno);
        push_front_components(todo, text);
        continue;
      }
      if (S_ISDIR(st.st_mode)) {
        enter(std::move(next), st);
        continue;
      }
      // Not a folder: it has to be the last component.
      if (outside_) return {Reach::outside, {}, 0};
      if (!todo.empty()) return {Reach::missing, {}, ENOTDIR};
      if ((flags_ & O_PATH) != 0) return {Reach::inside, std::move(next), 0};
      // The object to use, opened again from the same folder without
      // following a link: if the name changed meanwhile, what opens is still
      // an entry of this folder, and a link put there is taken once more.
      UniqueFd opened(openat(here(), name.c_str(), flags_ | O_NOFOLLOW | O_CLOEXEC));
      if (!opened && errno == ELOOP) {
        if (++links > kMaxLinks) return {Reach::too_many_links, {}, ELOOP};
        todo.push_front(name);
        continue;
      }
      if (!opened) return errno == ENOENT ? Beneath{Reach::missing, {}, errno} : failed(errno);
      return {Reach::inside, std::move(opened), 0};
    }
    if (outside_) return {Reach::outside, {}, 0};
    if (inside_.empty()) return {Reach::the_directory, {}, 0};
    return {Reach::inside, std::move(inside_.back()), 0};
  }

 private:
  int here() const { return outside_ ? outside_.get() : inside_.empty() ? root_ : inside_.back().get(); }
  static Beneath failed(int error) { return {Reach::failed, {}, error}; }
  Beneath failed_or_outside(int error) const { return outside_ ? Beneath{Reach::outside, {}, 0} : failed(error); }

  // Into the folder `dir` from where the walk stands.
  void enter(UniqueFd dir, const struct stat& st) {
    if (outside_)
      stand_outside(std::move(dir), st);
    else
      inside_.push_back(std::move(dir));
  }

  // One folder up: back the way the walk came down, or else to the real
  // parent (out of the root, or further outside).
  bool up() {
    if (!outside_ && !inside_.empty()) {  // the folder the walk came down from
      inside_.pop_back();
      return true;
    }
    return leave_to(UniqueFd(openat(here(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC)));
  }
  // To the host's root, for an absolute link.
  bool to_host_root() { return leave_to(UniqueFd(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC))); }
  bool leave_to(UniqueFd dir) {
    struct stat st;
    if (!dir || fstat(dir.get(), &st) != 0) return false;
    stand_outside(std::move(dir), st);
    return true;
  }

  // At `dir`, reached from outside the root or by leaving it: the root
  // itself puts the walk back inside, anything else is outside.
  void stand_outside(UniqueFd dir, const struct stat& st) {
    inside_.clear();
    if (same_object(st, root_stat_))
      outside_.reset();
    else
      outside_ = std::move(dir);
  }

  int root_;
  int flags_;
  struct stat root_stat_ {};
  std::vector<UniqueFd> inside_;
  UniqueFd outside_;
};

#if defined(SYS_openat2) && defined(RESOLVE_BENEATH)
// The kernel's answer in `out`; false when the walk has to decide: the kernel lacks openat2 (or a filter forbids it), or the path crosses the
// directory's edge (an absolute link, ".." above it), which RESOLVE_BENEATH
// refuses even where the path comes back in.
bool kernel_beneath(int root, const std::string& path, int flags, Beneath& out) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd = syscall(SYS_openat2, root, path.c_str(), &how, sizeof how);
  if (fd >= 0) {
    out = {Reach::inside, UniqueFd(static_cast<int>(fd)), 0};
    return true;
  }
  switch (errno) {
    case ENOENT:
    case ENOTDIR:
      out = {Reach::missing, {}, errno};
      return true;
    case ELOOP:
      out = {Reach::too_many_links, {}, ELOOP};
      return true;
    case EXDEV:
    case EAGAIN:
    case ENOSYS:
    case EPERM:
    case EINVAL:
    case E2BIG:
      return false;
    default:
      out = {Reach::failed, {}, errno};
      return true;
  }
}
#else
bool kernel_beneath(int, const std::string&, int, Beneath&) { return false; }
#endif

}  // namespace

Beneath walk_beneath(int root, const std::string& path, int flags) { return Walk(root, flags).run(path); }

Beneath open_beneath(int root, const std::string& path, int flags) {
  Beneath found;
  if (!kernel_beneath(root, path, flags, found)) return walk_beneath(root, path, flags);
  if (found.reach != Reach::inside) return found;
  struct stat st, root_st;
  if (fstat(found.fd.get(), &st) != 0 || fstat(root, &root_st) != 0) return {Reach::failed, {}, errno};
  if (same_object(st, root_st)) return {Reach::the_directory, {}, 0};
  return found;
}

}  // namespace pc
