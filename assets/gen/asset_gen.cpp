// asset_gen OUTPUT_DIR [FILE...]: writes every generated asset (or the named
// ones) into OUTPUT_DIR.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gen/registry.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: asset_gen OUTPUT_DIR [FILE...]\n       asset_gen --list\n");
  return 2;
}

bool write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  // Bytes go to a sibling .part file that is renamed onto the target, so a write that fails here
  // leaves an existing asset untouched.
  const std::filesystem::path temp = path.string() + ".part";
  {
    // The inner block closes the stream before the rename, so buffered bytes are flushed and no
    // handle is still open on the file.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string first = argv[1];
  try {
    const assets::Registry registry = assets::all_outputs();
    if (first == "--list") {
      for (const auto& o : registry.outputs()) std::printf("%s\n", o.file_name.c_str());
      return 0;
    }
    // Any other leading dash is a usage error, so a mistyped option does not become a folder name.
    if (first.rfind("-", 0) == 0) return usage();
    const std::filesystem::path dir = first;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The error code above is ignored because this test decides: a folder that already existed is
    // as good as a new one.
    if (!std::filesystem::is_directory(dir)) {
      std::fprintf(stderr, "asset_gen: cannot create output folder %s\n", dir.string().c_str());
      return 1;
    }
    // These pointers point into the registry's own vector, which stays unchanged and alive until
    // the end of the try block.
    std::vector<const assets::Output*> chosen;
    if (argc == 2) {
      for (const auto& o : registry.outputs()) chosen.push_back(&o);
    } else {
      for (int i = 2; i < argc; ++i) {
        // Every name is looked up before anything is rendered, so one unknown name stops the run
        // with no file written.
        const assets::Output* o = registry.find(argv[i]);
        if (!o) {
          std::fprintf(stderr, "asset_gen: no asset named %s (try --list)\n", argv[i]);
          return 1;
        }
        chosen.push_back(o);
      }
    }
    for (const assets::Output* o : chosen) {
      const std::vector<uint8_t> bytes = o->make();
      if (!write_file(dir / o->file_name, bytes)) {
        std::fprintf(stderr, "asset_gen: cannot write %s\n", (dir / o->file_name).string().c_str());
        return 1;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "asset_gen: %s\n", e.what());
    return 1;
  }
  return 0;
}
