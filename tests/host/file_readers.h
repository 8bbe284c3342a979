#pragma once
// Independent readers for the host's output files, so tests check the files
// as another program would read them.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace host_test {

std::vector<std::uint8_t> read_file(const std::filesystem::path& path);
std::string read_text(const std::filesystem::path& path);
std::vector<std::string> read_lines(const std::filesystem::path& path);

struct Y4m {
  std::string header;  // the stream header line without its newline
  int width = 0, height = 0;
  std::vector<std::vector<std::uint8_t>> frames;  // Y, then Cb, then Cr planes
  std::string error;   // empty when the file is well formed
};
Y4m read_y4m(const std::filesystem::path& path);

struct Wav {
  int channels = 0, bits = 0;
  std::uint32_t rate = 0;
  std::vector<std::int16_t> samples;  // interleaved
  std::string error;
};
Wav read_wav(const std::filesystem::path& path);
Wav decode_wav(const std::vector<std::uint8_t>& bytes);

struct Png {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::string error;
};
Png read_png(const std::filesystem::path& path);
Png decode_png(const std::vector<std::uint8_t>& bytes);

// A fresh empty folder under the test temp directory, removed by its
// destructor unless HOST_TEST_KEEP is set in the environment.
class TempDir {
 public:
  explicit TempDir(const std::string& name);
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace host_test
