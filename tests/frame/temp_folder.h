/*
 * Gives a test a directory of its own under the system's temporary path for as long as the object
 * lives.
 */
#pragma once
#include <atomic>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace frame_test {

// An empty folder for DOS's current directory, removed again afterwards.
class TempFolder {
 public:
  TempFolder() {
    // The process id separates test programs running side by side, the counter separates folders
    // within one.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("frame_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    // With an error code, remove_all reports a failed removal without throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace frame_test
