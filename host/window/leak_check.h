#pragma once
// The leak check of the sanitizer build, where the window's system libraries
// keep memory until the process ends.

#if defined(__SANITIZE_ADDRESS__)
#define HOST_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOST_LEAK_CHECK 1
#endif
#endif

#ifdef HOST_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace host {

// While one lives, what this thread allocates is not taken for a leak by a
// sanitizer build's leak check (nothing in other builds): for a call into a
// system library that keeps memory in a part of itself it unloads before
// the process ends, where the check can no longer tell whose it was.
class KeptBySystemLibraries {
 public:
#ifdef HOST_LEAK_CHECK
  KeptBySystemLibraries() { __lsan_disable(); }
  ~KeptBySystemLibraries() { __lsan_enable(); }
#else
  KeptBySystemLibraries() {}
  ~KeptBySystemLibraries() {}
#endif
  KeptBySystemLibraries(const KeptBySystemLibraries&) = delete;
  KeptBySystemLibraries& operator=(const KeptBySystemLibraries&) = delete;
};

}  // namespace host
