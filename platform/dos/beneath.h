#pragma once
#include <string>

#include "platform/dos/unique_fd.h"

namespace pc {

// Opening a path beneath a directory, with the question "is it inside?"
// answered by the open itself: every step is taken from a descriptor of the
// directory reached so far, so that no link or folder swapped in between a
// check and a later use can lead elsewhere.
//
// Symbolic links are followed, up to kMaxLinks of them, as the host's own
// lookups do. A link or ".." may leave the directory and come back into it
// (an absolute link to a file inside, "../data/x" from a folder "data"): what
// counts is where the path ends, and "inside" means beneath the directory
// itself, as the walk reached it, never a path that merely starts with the
// same characters.
inline constexpr int kMaxLinks = 40;

enum class Reach {
  inside,          // fd: the object, beneath the directory
  the_directory,   // the path leads to the directory itself
  outside,         // it ends outside (existing or not)
  missing,         // no such object inside (a dangling link inside, a missing name)
  too_many_links,  // more than kMaxLinks links on the way: a loop or a chain too long
  failed,          // another error, in `error` (access to a folder inside denied, ...)
};

struct Beneath {
  Reach reach = Reach::failed;
  UniqueFd fd;
  int error = 0;
};

// Opens `path`, relative to the directory `root`, with `flags` (O_PATH, or
// O_RDONLY and its companions; O_CLOEXEC is always added). A directory at
// the end may come back as an O_PATH descriptor whatever `flags` says. Uses the
// kernel's openat2 with RESOLVE_BENEATH where it can, else walk_beneath.
Beneath open_beneath(int root, const std::string& path, int flags);

// The same by a walk of openat with O_NOFOLLOW, one component at a time,
// following each link by hand.
Beneath walk_beneath(int root, const std::string& path, int flags);

}  // namespace pc
